#include "engine/core/random.h"

#include <chrono>

namespace engine {

namespace {
uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

// splitmix64 seeding a xoshiro256** generator: fast, small, and the same on every platform.
void RandomStream::Seed(uint64_t seed) {
  for (auto& word : s_) {
    seed += 0x9E3779B97F4A7C15ull;
    uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
}

uint64_t RandomStream::Next() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

float RandomStream::Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float RandomStream::Range(float min, float max) {
  return min + (max - min) * Value();
}

int RandomStream::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

namespace Random {
namespace {

uint64_t StartSeed() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

RandomStream& Shared() {
  static RandomStream stream(StartSeed());
  return stream;
}

// A different constant mixed in, so the seed stream is not the shared stream's own numbers.
constexpr uint64_t kStreamSeedSalt = 0xD1B54A32D192ED03ull;

RandomStream& Seeds() {
  static RandomStream stream(StartSeed() ^ kStreamSeedSalt);
  return stream;
}

}  // namespace

void InitState(uint64_t seed) {
  Shared().Seed(seed);
  Seeds().Seed(seed ^ kStreamSeedSalt);
}

uint64_t Next() {
  return Shared().Next();
}

float Value() {
  return Shared().Value();
}

float Range(float min, float max) {
  return Shared().Range(min, max);
}

int Range(int min, int max) {
  return Shared().Range(min, max);
}

uint64_t NextStreamSeed() {
  return Seeds().Next();
}

}  // namespace Random

}  // namespace engine
