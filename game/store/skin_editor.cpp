/*
 * Maps an index onto a list of sprite keys and registers one shared instance for the scene.
 */
#include "game/store/skin_editor.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/content/art/art_keys.h"

namespace game {

std::string_view SkinEditor::PictureFor(int index) const {
  if (skins.empty()) return {};
  const int count = static_cast<int>(skins.size());
  // The first % keeps the sign of a negative index: with 5 pictures, -1 stays -1, becomes 4 after
  // adding 5, and stays 4.
  const int wrapped = ((index % count) + count) % count;
  // The view points into `skins`, so changing the list can leave it dangling.
  return skins[static_cast<std::size_t>(wrapped)];
}

std::vector<std::string> SkinEditor::DefaultPictures() {
  std::vector<std::string> pictures;
  for (int id = 0; id < art::keys::kSkinCount; ++id)
    pictures.emplace_back(art::keys::Character(id, 0));
  return pictures;
}

void SkinEditor::OnCreate() {
  if (Instance && Instance != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  Instance = this;
}

void SkinEditor::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace game
