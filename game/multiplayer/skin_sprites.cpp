#include "game/multiplayer/skin_sprites.h"

#include "engine/core/log.h"
#include "game/content/art/art_keys.h"

namespace game {

const std::vector<std::string>& SkinSprites() {
  static const std::vector<std::string> sprites = [] {
    std::vector<std::string> list;
    for (int skin = 0; skin < art::keys::kSkinCount; ++skin)
      list.emplace_back(art::keys::Character(skin, 0));
    return list;
  }();
  return sprites;
}

std::optional<std::string> SkinSprite(int index) {
  const auto& sprites = SkinSprites();
  if (index < 0 || index >= static_cast<int>(sprites.size())) {
    engine::log::Warning("skin {} is not in the list of {} skins; ignored", index, sprites.size());
    return std::nullopt;
  }
  return sprites[static_cast<size_t>(index)];
}

}  // namespace game
