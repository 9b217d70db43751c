/*
 * Builds the countdown label from a span's truncated components, and moves a slider in timed steps
 * from a coroutine.
 */
#include "game/data/countdown_text.h"

#include <cstdlib>

namespace {

// The sign does not count towards the width: -5 at width 2 gives "-05".
std::string Digits(long long value, int width) {
  std::string digits = std::to_string(std::llabs(value));
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string CountdownText(std::chrono::seconds span, int minuteDigits, int secondDigits) {
  const long long total = span.count();
  // Components truncate toward zero, so both carry the span's sign.
  const long long minutes = (total / 60) % 60;
  const long long seconds = total % 60;
  return Digits(minutes, minuteDigits) + ":" + Digits(seconds, secondDigits);
}

engine::Routine AnimateSlider(engine::Ref<engine::Slider> slider, bool& running, int steps,
                              double stepSeconds, float stepDelta) {
  running = true;
  for (int i = 0; i < steps; ++i) {
    co_await engine::Seconds(stepSeconds);
    // The slider is looked up again after each wait, because it may be destroyed meanwhile; the
    // running flag must outlive the routine.
    if (engine::Slider* bar = slider.Get()) bar->SetValue(bar->value() + stepDelta);
    if (!running) break;
  }
  running = false;
}
