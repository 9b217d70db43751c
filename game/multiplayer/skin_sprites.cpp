#include "game/multiplayer/skin_sprites.h"

#include "engine/core/log.h"
#include "game/store/skin_editor.h"

namespace game {

const std::vector<std::string>& SkinSprites() {
  if (SkinEditor* editor = SkinEditor::Instance) return editor->skins;
  static const std::vector<std::string> local = SkinEditor::DefaultPictures();
  return local;
}

std::optional<std::string> SkinSprite(int index) {
  const auto& sprites = SkinSprites();
  // The index comes from the other device: one outside the list is dropped, not wrapped.
  if (index < 0 || index >= static_cast<int>(sprites.size())) {
    engine::log::Warning("skin {} is not in the list of {} skins; ignored", index, sprites.size());
    return std::nullopt;
  }
  return sprites[static_cast<size_t>(index)];
}

}  // namespace game
