/*
 * Translates a haptic type and passes it to the current haptics service. The manager itself holds
 * no settings, only the shared Instance handle.
 */
#include "game/shell/vibration_manager.h"

#include "engine/core/world.h"

engine::HapticFeedback FeedbackFor(HapticTypes type) {
  using engine::HapticFeedback;
  switch (type) {
    case HapticTypes::Selection:
      return HapticFeedback::Selection;
    case HapticTypes::Success:
      return HapticFeedback::Success;
    case HapticTypes::Warning:
      return HapticFeedback::Warning;
    case HapticTypes::Failure:
      return HapticFeedback::Failure;
    case HapticTypes::LightImpact:
      return HapticFeedback::LightImpact;
    case HapticTypes::MediumImpact:
      return HapticFeedback::MediumImpact;
    case HapticTypes::HeavyImpact:
      return HapticFeedback::HeavyImpact;
    case HapticTypes::VibrationImpact:
      return HapticFeedback::Vibrate;
    case HapticTypes::Default:
      return HapticFeedback::Default;
  }
  // Reached for a number cast to HapticTypes that matches no enumerator, since the enum's integer
  // type allows such values.
  return HapticFeedback::Default;
}

void VibrationManager::OnCreate() {
  // A later manager takes over the handle without removing the earlier one.
  Instance = this;
  if (Object().transform.Parent() == nullptr) GetWorld().KeepAcrossScenes(Object());
}

void VibrationManager::Vibration(HapticTypes type) {
  engine::HapticsService::Current().Play(FeedbackFor(type));
}

// Nothing is assigned to Instance here: the new component's OnCreate does that, which lets later
// calls find it.
VibrationManager& VibrationManager::Get() {
  if (VibrationManager* manager = Instance.Get()) return *manager;
  return engine::World::Current().CreateObject("VibrationManager").AddComponent<VibrationManager>();
}
