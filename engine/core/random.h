// Uniform random numbers for the game. `RandomStream` is one seedable generator (the same numbers
// on every platform); the `Random` functions draw from the world-wide one, which tests and
// `--autoplay-seed` seed. Code whose outcome must repeat from a seed (a single-player round) keeps
// a stream of its own, so nothing else that draws numbers can shift its sequence.
#pragma once

#include <cstdint>

namespace engine {

class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t Next();
  // [0, 1] inclusive.
  float Value();
  // Floats: both ends included. Ints: the upper end excluded (min when max <= min).
  float Range(float min, float max);
  int Range(int min, int max);
  // A word of the state: two streams that give the same word have drawn alike (replay checks).
  uint64_t StateWord() const { return s_[0] ^ (s_[1] << 1) ^ (s_[2] << 2) ^ (s_[3] << 3); }

 private:
  uint64_t s_[4];
};

namespace Random {
void InitState(uint64_t seed);
// [0, 1] inclusive.
float Value();
// Floats: both ends included. Ints: the upper end excluded (min when max <= min).
float Range(float min, float max);
int Range(int min, int max);
uint64_t Next();
// Seeds for streams of their own (one per round). They come from a generator of their own,
// seeded by InitState alongside the shared one, so the n-th seed after InitState is always the
// same however many numbers other code drew in between.
uint64_t NextStreamSeed();
}  // namespace Random

}  // namespace engine
