#include "app/scenes/round_keys.h"

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"

namespace app {

using engine::Input;

void RoundKeys::EveryFrame() {
  if (!controller || !pause || !player) return;
  if (Input::GetKeyDown("P") || Input::GetKeyDown("Escape")) {
    const engine::SceneObject* screen = pause->canvasPause.Get();
    if (screen != nullptr && screen->ActiveSelf())
      pause->PauseEnd();
    else if (controller->isPlay)  // the count-in and the continue offer are not paused by a key
      pause->PauseBegin();
    return;
  }
  if (Input::GetKeyDown("Space") || Input::GetKeyDown("Return")) {
    // Only where a tap would turn: the tap area is closed while the round is paused or stopped.
    const engine::SceneObject* tapArea = player->movementButton.Get();
    if (controller->isPlay && tapArea != nullptr && tapArea->ActiveInHierarchy()) player->Movement();
  }
}

}  // namespace app
