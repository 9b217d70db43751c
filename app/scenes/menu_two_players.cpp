/*
 * Adds the menu button that plays a click and asks the scenes controller for a delayed change to
 * the lobby. The controller is held as a Ref and checked at the press, so once it is gone only the
 * click is heard.
 */
#include "app/scenes/menu_two_players.h"

#include "app/scenes/lobby_scene.h"
#include "app/scenes/ui_kit.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"

namespace app {

void AddTwoPlayersButton(engine::SceneObject& screen, engine::Ref<ScenesController> scenes) {
  engine::Button& button = ui::MakeButton(screen, kTwoPlayersButtonName, "Two players", {0, 352}, {320, 64},
                                          ui::ButtonStyle::Secondary);
  ui::MakeIcon(button.Object(), "Icon", "icon_versus", {-134, 0}, {34, 34});
  button.onClick.AddListener([scenes] {
    if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
    if (auto* target = scenes.Get()) target->ChangeSceneWithDelay(kLobbySceneName);
  });
}

}  // namespace app
