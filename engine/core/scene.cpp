/*
 * Keeps scene builders in a flat list searched linearly by name or build index. Registering a name
 * or index already present overwrites that entry in place.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

void SceneRegistry::Register(std::string name, SceneBuilder builder, int buildIndex) {
  if (buildIndex < 0) {
    buildIndex = 0;
    // One past the highest index in use, so gaps are not filled: with 0 and 5 registered, the next
    // is 6.
    for (const auto& e : entries_)
      buildIndex = std::max(buildIndex, e.buildIndex + 1);
  }
  for (auto& e : entries_) {
    if (e.name == name || e.buildIndex == buildIndex) {
      log::Warning("scene \"{}\" registered again: the new builder replaces the old", name);
      e = {std::move(name), buildIndex, std::move(builder)};
      return;
    }
  }
  entries_.push_back({std::move(name), buildIndex, std::move(builder)});
}

// The pointer leads into the vector, so a later Register may invalidate it; use it at once.
const SceneRegistry::Entry* SceneRegistry::Find(std::string_view name) const {
  for (const auto& e : entries_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const SceneRegistry::Entry* SceneRegistry::Find(int buildIndex) const {
  for (const auto& e : entries_) {
    if (e.buildIndex == buildIndex) return &e;
  }
  return nullptr;
}

}  // namespace engine
