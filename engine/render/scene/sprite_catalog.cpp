/*
 * Keeps one map from key to sprite record, created on first use.
 */
#include "engine/render/scene/sprite_catalog.h"

#include <map>

namespace engine::Sprites {
namespace {
std::map<std::string, SpriteInfo, std::less<>>& Catalog() {
  static std::map<std::string, SpriteInfo, std::less<>> catalog;
  return catalog;
}
}  // namespace

void Register(SpriteInfo info) {
  std::string key = info.key;
  // Registering a known key overwrites its record in place, so pointers from Find hold until
  // Clear.
  Catalog()[key] = std::move(info);
}

const SpriteInfo* Find(std::string_view key) {
  auto& catalog = Catalog();
  auto it = catalog.find(key);
  return it == catalog.end() ? nullptr : &it->second;
}

void Clear() {
  Catalog().clear();
}

}  // namespace engine::Sprites
