/*
 * Draws every random number from one shared generator, seeded from the steady clock on first use
 * and reseeded by InitState. Floats and integers consume the same stream, so repeating a run needs
 * the same seed and the same order of calls.
 */
#include "engine/core/random.h"

#include <chrono>

namespace engine::Random {
namespace {

// splitmix64 seeding a xoshiro256** generator: fast, small, and the same on every platform.
struct Generator {
  uint64_t s[4];

  explicit Generator(uint64_t seed) { Seed(seed); }
  void Seed(uint64_t seed) {
    for (auto& word : s) {
      // Stepping the seed before mixing gives four different words even for seed 0; an all-zero
      // state would produce zeros forever.
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word = z ^ (z >> 31);
    }
  }
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  uint64_t Next() {
    uint64_t result = Rotl(s[1] * 5, 7) * 9;
    uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
};

Generator& Gen() {
  static Generator gen(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return gen;
}

}  // namespace

void InitState(uint64_t seed) {
  Gen().Seed(seed);
}

uint64_t Next() {
  return Gen().Next();
}

float Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Range(float min, float max) {
  return min + (max - min) * Value();
}

int Range(int min, int max) {
  // An empty range returns without drawing, so it leaves the sequence where it was.
  if (max <= min) return min;
  // Widened to 64 bits because max - min can overflow an int. For -2 and 3 the span is 5, the
  // remainder 0 to 4, and the result -2 to 2.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

}  // namespace engine::Random
