/*
 * Keeps one process-wide pointer to the haptics service in use and gives each feedback kind a
 * fixed name for log lines. Current() reads the pointer on every call and answers with a log-only
 * service while it is null, so Use() takes effect from the next call on.
 */
#include "engine/device/haptics.h"

#include "engine/core/log.h"

namespace engine {
namespace {

HapticsService*& Installed() {
  static HapticsService* service = nullptr;
  return service;
}

}  // namespace

const char* HapticFeedbackName(HapticFeedback kind) {
  switch (kind) {
    case HapticFeedback::Selection:
      return "selection";
    case HapticFeedback::Success:
      return "success";
    case HapticFeedback::Warning:
      return "warning";
    case HapticFeedback::Failure:
      return "failure";
    case HapticFeedback::LightImpact:
      return "light impact";
    case HapticFeedback::MediumImpact:
      return "medium impact";
    case HapticFeedback::HeavyImpact:
      return "heavy impact";
    case HapticFeedback::Vibrate:
      return "vibrate";
    case HapticFeedback::Default:
      return "default";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

void HapticsService::Use(HapticsService* service) {
  Installed() = service;
}

HapticsService& HapticsService::Current() {
  static LogHaptics fallback;
  return Installed() != nullptr ? *Installed() : fallback;
}

void LogHaptics::Play(HapticFeedback kind) {
  log::Info("haptic: {}", HapticFeedbackName(kind));
}

}  // namespace engine
