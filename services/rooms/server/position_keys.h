// The keys of positions sent outside ENet, and whose connection each one is. Looked up for every
// position a player sends, so one flat table probed in place: a node-based map costs two or three
// cache misses a look-up at thousands of players, more than the rest of the relay. The entry keeps
// the connection's address too, so that a datagram from anywhere else is refused without touching
// the connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rooms {

template <typename Owner>
class PositionKeys {
 public:
  // Room for `connections` keys at once, the table at most half full.
  explicit PositionKeys(size_t connections) {
    size_t size = 16;
    while (size < 2 * connections)
      size *= 2;
    slots_.resize(size);
  }

  bool Contains(uint32_t key) const { return Find(key, 0, 0, /*checkAddress=*/false) != nullptr; }
  bool Full() const { return 2 * count_ >= slots_.size(); }

  // `key` must not be 0 (the empty slot) nor present, and the table not Full.
  void Insert(uint32_t key, uint32_t host, uint16_t port, Owner* owner) {
    size_t i = Home(key);
    while (slots_[i].key != 0)
      i = Next(i);
    slots_[i] = Slot{key, host, port, owner};
    ++count_;
  }

  // Starts fetching where `key` would be, for a Find soon after (a batch of look-ups whose cache
  // misses overlap).
  void Prefetch(uint32_t key) const { __builtin_prefetch(&slots_[Home(key)]); }

  // The owner of `key`, when the datagram came from the address the key was given to.
  Owner* Find(uint32_t key, uint32_t host, uint16_t port) const { return Find(key, host, port, true); }

  void Erase(uint32_t key) {
    size_t i = Home(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == 0) return;
      i = Next(i);
    }
    // Backward shift: the entries after it that probed past this slot move up, so that no look-up
    // stops early at the hole (no tombstones to clean up later).
    for (size_t next = Next(i);; next = Next(next)) {
      if (slots_[next].key == 0) break;
      const size_t home = Home(slots_[next].key);
      // Whether `home` lies cyclically in (i, next]: then the entry stays where it is.
      const bool stays = i <= next ? (i < home && home <= next) : (i < home || home <= next);
      if (stays) continue;
      slots_[i] = slots_[next];
      i = next;
    }
    slots_[i] = Slot{};
    --count_;
  }

 private:
  struct Slot {
    uint32_t key = 0;
    uint32_t host = 0;
    uint16_t port = 0;
    Owner* owner = nullptr;
  };

  // Keys are random: their low bits are as good as any hash.
  size_t Home(uint32_t key) const { return key & (slots_.size() - 1); }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  Owner* Find(uint32_t key, uint32_t host, uint16_t port, bool checkAddress) const {
    if (key == 0) return nullptr;
    for (size_t i = Home(key); slots_[i].key != 0; i = Next(i)) {
      if (slots_[i].key != key) continue;
      if (checkAddress && (slots_[i].host != host || slots_[i].port != port)) return nullptr;
      return slots_[i].owner;
    }
    return nullptr;
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace rooms
