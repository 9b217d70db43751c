// Hashes of a round: of what it is played with (its tuning and geometry), of its whole state when
// it ends, and a small one of its moving parts for the checkpoints in a recording. Floats are
// hashed by their bits, so two runs agree only if they computed exactly the same numbers.
#pragma once

#include <cstdint>
#include <cstring>

namespace engine {
class World;
}

namespace game {

struct RoundSettings;

// FNV-1a, 64 bits.
class StateHash {
 public:
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (v >> (8 * i)) & 0xFF;
      h_ *= 0x100000001B3ull;
    }
  }
  void AddInt(int64_t v) { Add(static_cast<uint64_t>(v)); }
  void AddFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Add(bits);
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 0xCBF29CE484222325ull;
};

uint64_t RoundTuningHash(const RoundSettings& settings);
// The round now running (its controller, character, spawner, buffs, clones, the field's objects
// and its random stream).
uint64_t RoundStateHash(engine::World& world);
// Cheap (no search of the scene): score, character, spawner and random stream.
uint16_t RoundCheckpoint();

}  // namespace game
