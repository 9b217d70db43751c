/*
 * Hands out slot and generation pairs from one process-wide table, so a holder can tell whether
 * what it refers to still exists. Slots are reused, and the generation tells the old user from the
 * new.
 */
#include "engine/core/handle.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Slots {
  std::vector<uint32_t> generation{0};  // slot 0 is never handed out
  std::vector<bool> alive{false};
  std::vector<uint32_t> free;
};

Slots& Table() {
  static Slots slots;
  return slots;
}

}  // namespace

void FollowedEmptyRef() {
  log::Error("a reference to a destroyed (or never set) scene object or component was followed");
  std::abort();
}

Handle HandleTable::Allocate() {
  auto& t = Table();
  uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.generation.size());
    t.generation.push_back(0);
    t.alive.push_back(false);
  }
  t.alive[index] = true;
  return {index, t.generation[index]};
}

void HandleTable::Release(Handle handle) {
  // Ignoring stale handles keeps a second release from listing a slot as free twice.
  if (!IsAlive(handle)) return;
  auto& t = Table();
  t.alive[handle.index] = false;
  // Once {3, 0} is released, slot 3 comes back as {3, 1}, and the old handle no longer matches.
  ++t.generation[handle.index];
  t.free.push_back(handle.index);
}

bool HandleTable::IsAlive(Handle handle) {
  auto& t = Table();
  return handle.index != 0 && handle.index < t.generation.size() && t.alive[handle.index] &&
         t.generation[handle.index] == handle.generation;
}

}  // namespace engine
