// Haptic feedback: the nine kinds a phone's haptics offer. The app installs a service with Use();
// until then a log-only one answers, so a call never fails (tests, headless tools).
#pragma once

#include <cstdint>

namespace engine {

enum class HapticFeedback : std::uint8_t {
  Selection,  // a selection tick
  Success,    // success notification
  Warning,    // warning notification
  Failure,    // failure notification
  LightImpact,
  MediumImpact,
  HeavyImpact,
  Vibrate,  // a plain vibration of the device
  Default,  // the service's default feedback
};

const char* HapticFeedbackName(HapticFeedback kind);

class HapticsService {
 public:
  virtual ~HapticsService() = default;
  virtual void Play(HapticFeedback kind) = 0;

  // Makes `service` current (not owned); nullptr goes back to the log-only service.
  static void Use(HapticsService* service);
  static HapticsService& Current();
};

// Writes one log line per feedback and nothing else.
class LogHaptics final : public HapticsService {
 public:
  void Play(HapticFeedback kind) override;
};

}  // namespace engine
