// Uniform random numbers for the game, from one seedable generator (tests and replays seed it).
#pragma once

#include <cstdint>

namespace engine {

namespace Random {
void InitState(uint64_t seed);
// [0, 1] inclusive.
float Value();
// Floats: both ends included. Ints: the upper end excluded (min when max <= min).
float Range(float min, float max);
int Range(int min, int max);
uint64_t Next();
}  // namespace Random

}  // namespace engine
