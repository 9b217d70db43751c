/*
 * Switches the pause canvas, the local character's tap control and the global time scale together.
 * Only this device is affected, since nothing here is sent to the other one.
 */
#include "game/multiplayer/pause_controller_multiplayer.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/player_controller_multiplayer.h"

namespace game {

namespace {
PlayerControllerMultiplayer* LocalCharacter(GameControllerMultiplayer* controller) {
  // Gives nullptr when there is no controller or it has no character, and the callers then skip
  // the tap control but still change the clock.
  return controller ? controller->playerControllerMultiplayer : nullptr;
}
}  // namespace

void PauseControllerMultiplayer::PauseBegin() {
  PauseCanvasShow();
  if (auto* player = LocalCharacter(gameControllerMultiplayer)) player->CloseMovementButton();
  engine::Time::SetTimeScale(0);
}

void PauseControllerMultiplayer::PauseEnd() {
  PauseCanvasHide();
  if (auto* player = LocalCharacter(gameControllerMultiplayer)) player->OpenMovementButton();
  // Sets the scale to 1 outright and does not restore an earlier value.
  engine::Time::SetTimeScale(1);
}

// Restarts the clock alone, leaving the canvas and the tap control as they are.
void PauseControllerMultiplayer::SetTimeScaleDefault() {
  engine::Time::SetTimeScale(1);
}

void PauseControllerMultiplayer::PauseCanvasShow() {
  if (auto* canvas = canvasPause.Get()) canvas->SetActive(true);
}

void PauseControllerMultiplayer::PauseCanvasHide() {
  if (auto* canvas = canvasPause.Get()) canvas->SetActive(false);
}

}  // namespace game
