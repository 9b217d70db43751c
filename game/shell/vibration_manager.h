// Haptic feedback for the game: maps the game's nine haptic types to the device's haptics service.
// Haptics are always on (no setting is checked). Survives scene changes; the one created last is
// Instance.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/device/haptics.h"

enum class HapticTypes : std::int32_t {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  VibrationImpact = 7,
  Default = 8,
};

engine::HapticFeedback FeedbackFor(HapticTypes type);

class VibrationManager : public engine::Component {
 public:
  static inline engine::Ref<VibrationManager> Instance;

  void Vibration(HapticTypes type);
  // The manager to use: Instance, or a new one kept across scenes when there is none.
  static VibrationManager& Get();

  void OnCreate() override;
};
