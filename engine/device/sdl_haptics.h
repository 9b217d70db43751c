// Haptics on the desktop: a log line for every feedback, and a rumble of matching strength and
// length on the first SDL haptic device or, failing that, the first gamepad that can rumble.
// Without either (the usual desktop, headless runs) only the log line remains.
#pragma once

#include "engine/device/haptics.h"

namespace engine {

class SdlHaptics final : public HapticsService {
 public:
  SdlHaptics();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  void Play(HapticFeedback kind) override;
  // Whether a device that can rumble was found.
  bool HasRumble() const { return haptic_ != nullptr || controller_ != nullptr; }

  struct Pulse {
    float strength;       // 0..1
    unsigned durationMs;  // length of the rumble
  };
  static Pulse PulseFor(HapticFeedback kind);

 private:
  void* haptic_ = nullptr;      // SDL_Haptic*
  void* controller_ = nullptr;  // SDL_GameController*
  bool subsystems_ = false;
};

}  // namespace engine
