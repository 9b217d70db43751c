/*
 * Fades the knob's alpha in a straight line from its value at Play to the clip's end value.
 */
#include "game/settings/switch_pin_animation.h"

#include <algorithm>

#include "engine/core/world.h"

void SwitchPinAnimation::Play() {
  engine::Image* knob = target.Get();
  if (!knob || (clip != kFadeOn && clip != kFadeOff)) return;
  // Starting from the current alpha lets one clip interrupt another without a jump.
  from_ = knob->color.a;
  to_ = clip == kFadeOn ? 1.0f : kOffAlpha;
  elapsed_ = 0;
  playing_ = true;
}

void SwitchPinAnimation::EveryFrame() {
  engine::Image* knob = target.Get();
  if (!playing_ || !knob) return;
  elapsed_ += GetWorld().Time().unscaledDeltaTime;
  // A length of zero or less goes straight to the end value, avoiding a division by zero.
  const float t = seconds > 0 ? std::min(1.0f, elapsed_ / seconds) : 1.0f;
  knob->color.a = from_ + (to_ - from_) * t;
  if (t >= 1) playing_ = false;
}
