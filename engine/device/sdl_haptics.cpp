/*
 * Plays feedback as a timed rumble and logs each one. The constructor picks at most one output, a
 * haptic device before a gamepad, and the choice stays fixed for the object's lifetime. Play()
 * looks up a pulse and sends it to that output; the destructor closes the output before it shuts
 * the SDL subsystems down.
 */
#include "engine/device/sdl_haptics.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace engine {

SdlHaptics::SdlHaptics() {
  subsystems_ = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
  if (!subsystems_) return;
  if (SDL_NumHaptics() > 0) {
    SDL_Haptic* haptic = SDL_HapticOpen(0);
    // SDL requires a successful rumble init before SDL_HapticRumblePlay, so a device that fails it
    // is closed and the gamepads are tried instead.
    if (haptic != nullptr && SDL_HapticRumbleInit(haptic) == 0) {
      haptic_ = haptic;
    } else if (haptic != nullptr) {
      SDL_HapticClose(haptic);
    }
  }
  if (haptic_ == nullptr) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* controller = SDL_GameControllerOpen(i);
      if (controller == nullptr) continue;
      // Rumble support can only be asked of an opened controller, so those without it are closed
      // again before the next one is tried.
      if (SDL_GameControllerHasRumble(controller)) {
        controller_ = controller;
        break;
      }
      SDL_GameControllerClose(controller);
    }
  }
  log::Info("haptics: {}", haptic_ ? "haptic device" : controller_ ? "gamepad rumble" : "log only");
}

SdlHaptics::~SdlHaptics() {
  if (haptic_ != nullptr) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
  if (controller_ != nullptr) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
  // SDL counts subsystem inits, so the quit is made only to match an init that succeeded.
  if (subsystems_) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
}

SdlHaptics::Pulse SdlHaptics::PulseFor(HapticFeedback kind) {
  switch (kind) {
    case HapticFeedback::Selection:
      return {0.15f, 20};
    case HapticFeedback::Success:
      return {0.45f, 60};
    case HapticFeedback::Warning:
      return {0.6f, 90};
    case HapticFeedback::Failure:
      return {0.8f, 140};
    case HapticFeedback::LightImpact:
      return {0.3f, 30};
    case HapticFeedback::MediumImpact:
      return {0.55f, 45};
    case HapticFeedback::HeavyImpact:
      return {0.9f, 60};
    case HapticFeedback::Vibrate:
      return {1.0f, 400};
    case HapticFeedback::Default:
      return {0.5f, 50};
  }
  return {0.5f, 50};
}

void SdlHaptics::Play(HapticFeedback kind) {
  log::Info("haptic: {}", HapticFeedbackName(kind));
  const Pulse pulse = PulseFor(kind);
  if (haptic_ != nullptr) {
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), pulse.strength, pulse.durationMs);
  } else if (controller_ != nullptr) {
    // Scales 0..1 to SDL's 16-bit motor range: 0.5 gives 32767 and 1.0 gives 65535. Both motors
    // get the same level.
    const auto level = static_cast<Uint16>(pulse.strength * 0xFFFF);
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), level, level, pulse.durationMs);
  }
}

}  // namespace engine
