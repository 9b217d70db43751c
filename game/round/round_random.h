// The round's own random numbers. Every draw that decides what happens in a single-player round
// (where the spawner puts things, which enemy it takes, the spacing, a new enemy's first x) comes
// from this one stream, seeded when the round is built; nothing else draws from it, so a round is
// the same from the same seed and inputs however many numbers the rest of the game used.
#pragma once

#include <cstdint>

#include "engine/core/random.h"

namespace game {

engine::RandomStream& RoundRandom();
void SeedRoundRandom(uint64_t seed);

}  // namespace game
