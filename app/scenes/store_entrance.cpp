/*
 * Connects the skin catalogue to the menu and to the round. Both paths call EnsureSkinHolder
 * first, so it does not matter which is reached first. The menu side then only changes scene,
 * while the round side hands its character, clones and size to a PlayerSkinLoader.
 */
#include "app/scenes/store_entrance.h"

#include "app/scenes/store_scene.h"
#include "app/scenes/ui_kit.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/round/buffs_controller.h"
#include "game/round/player_controller.h"
#include "game/round/round_builder.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"
#include "game/store/player_skin_loader.h"
#include "game/store/skin_holder.h"

namespace app {

void EnsureSkinHolder(engine::World& world) {
  if (game::SkinHolder::Instance != nullptr) return;
  world.CreateObject("SkinHolder").AddComponent<game::SkinHolder>();
}

void AddStoreButton(engine::World& world, engine::SceneObject& screen) {
  EnsureSkinHolder(world);
  engine::SceneObject& object = ui::MakeElement(screen, "ButtonStore", {-120, 432}, {76, 76}).Object();
  auto& back = object.AddComponent<engine::Image>();
  back.sprite = "button_round";
  auto& button = object.AddComponent<engine::Button>();
  button.targetGraphic = &back;
  ui::MakeIcon(object, "Icon", "icon_shop", {0, -2}, {44, 44});
  button.onClick.AddListener([] {
    // Both instances are looked up at click time, so a missing sound front end does not stop the
    // scene change.
    if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
    if (ScenesController* scenes = ScenesController::instance.Get())
      scenes->ChangeSceneWithDelay(kStoreSceneName);
  });
}

void WearSelectedSkin(engine::World& world, const game::RoundObjects& round, float characterSize) {
  EnsureSkinHolder(world);
  // Without a player there is nothing to dress, but the catalogue has been ensured by now.
  if (round.player == nullptr) return;
  auto& loader = round.player->AddComponent<game::PlayerSkinLoader>();
  if (round.playerController) loader.spriteRenderer = round.playerController->spriteRenderer.Get();
  // Empty slots are skipped, so positions in loader.clones need not match those in round.clones.
  for (game::CloneBuff* clone : round.clones)
    if (clone) loader.clones.push_back(clone->spriteRenderer.Get());
  loader.backendSkinSize = {characterSize, characterSize};
}

}  // namespace app
