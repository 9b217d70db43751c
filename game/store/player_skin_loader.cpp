/*
 * Dresses the character and its clones on activation: the stored skin id is wrapped into an index
 * for the sorted catalogue, and one lambda gives that entry's sprite to each renderer.
 */
#include "game/store/player_skin_loader.h"

#include "engine/render/scene/sprite_renderer.h"
#include "game/data/game_data_manager.h"
#include "game/store/skin_holder.h"

namespace game {

void PlayerSkinLoader::OnActivate() {
  Instance = this;
  skinHolder = SkinHolder::Instance;
  SetCurrentSkin();
}

void PlayerSkinLoader::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PlayerSkinLoader::SetCurrentSkin() {
  if (skinHolder == nullptr || skinHolder->skins.empty()) return;
  std::vector<Skin>& skins = skinHolder->GetSkins();
  currentSkinID = WrapSkinId(GameDataManager::Instance()->GetCurrentSkinID(), static_cast<int>(skins.size()));
  const Skin& skin = skins[static_cast<std::size_t>(currentSkinID)];
  auto wear = [&](engine::SpriteRenderer* renderer) {
    if (renderer == nullptr) return;
    renderer->sprite = skin.sprite;
    // A local skin leaves the renderer's draw mode and size alone: with 5 skins loaded, a stored 7
    // wraps to 2 and changes only the sprite.
    if (currentSkinID >= kFirstBackendSkinId) {
      renderer->drawMode = engine::SpriteDrawMode::Sliced;
      renderer->size = backendSkinSize;
    }
  };
  wear(spriteRenderer);
  for (engine::SpriteRenderer* clone : clones)
    wear(clone);
}

}  // namespace game
