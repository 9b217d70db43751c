/*
 * Holds the round's one random stream, built on first use with seed 1 until SeedRoundRandom
 * reseeds it.
 */
#include "game/round/round_random.h"

namespace game {

namespace {
engine::RandomStream& Stream() {
  static engine::RandomStream stream(1);
  return stream;
}
}  // namespace

engine::RandomStream& RoundRandom() {
  return Stream();
}

void SeedRoundRandom(uint64_t seed) {
  Stream().Seed(seed);
}

}  // namespace game
