/*
 * Creates each of three app-wide services only when its static instance is unset, and adds a new
 * effects front end on every call.
 */
#include "app/scenes/shell_services.h"

#include "game/shell/music_controller.h"
#include "game/shell/sound_playing_interface.h"
#include "game/shell/sounds_controller.h"
#include "game/shell/vibration_manager.h"

namespace app {

void AddShellServices(engine::World& world) {
  // The checks are separate, so a missing service is made even when the others already exist.
  if (!MusicController::instance) world.CreateObject("MusicController").AddComponent<MusicController>();
  if (!SoundsController::instance) world.CreateObject("SoundsController").AddComponent<SoundsController>();
  if (!VibrationManager::Instance) world.CreateObject("VibrationManager").AddComponent<VibrationManager>();
  // The scene's own front end to the effects.
  world.CreateObject("SoundPlayingInterface").AddComponent<SoundPlayingInterface>();
}

}  // namespace app
