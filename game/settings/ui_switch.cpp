/*
 * Keeps three things in step: the mode, the stored bool and the knob. Loading and clicking both go
 * through ApplyState, which sets the target x, while EveryPhysicsStep does the sliding towards it.
 */
#include "game/settings/ui_switch.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "game/data/custom_prefs.h"

namespace {

engine::RectTransform* KnobRect(const engine::Ref<engine::Image>& pin) {
  const engine::Image* knob = pin.Get();
  return knob ? knob->Object().GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void UISwitch::OnFirstFrame() {
  LoadState();
}

// Forces the first ApplyState through its guard with isInitialisationState, so the target is set
// and listeners hear the loaded mode; the knob then jumps there without sliding.
void UISwitch::LoadState() {
  mode = CustomPrefs::GetBool(value) ? Mode::On : Mode::Off;
  AnimatePin(mode);
  ApplyState(mode);
  SetPinX(positionPin);
}

void UISwitch::ChangeState() {
  ApplyState(mode == Mode::On ? Mode::Off : Mode::On);
}

void UISwitch::ApplyState(Mode newMode) {
  if (newMode == mode && !isInitialisationState) return;
  isInitialisationState = false;
  mode = newMode;
  AnimatePin(mode);
  positionPin = mode == Mode::On ? positionPinDefault : -positionPinDefault;
  // Stored before the event is raised, so a listener that reads the preference gets the new value.
  CustomPrefs::SetBool(value, mode == Mode::On);
  valueChanged.Invoke();
}

void UISwitch::AnimatePin(Mode forMode) {
  if (onPause) {
    if (engine::Image* knob = pin.Get())
      knob->color = forMode == Mode::Off ? engine::Color{1, 1, 1, SwitchPinAnimation::kOffAlpha}
                                         : engine::Color::White();
  } else if (SwitchPinAnimation* animation = pinAnimation.Get()) {
    animation->clip = forMode == Mode::Off ? SwitchPinAnimation::kFadeOff : SwitchPinAnimation::kFadeOn;
  }
  if (SwitchPinAnimation* animation = pinAnimation.Get()) animation->Play();
}

void UISwitch::EveryPhysicsStep() {
  const float x = PinX();
  const float step = speed * GetWorld().Time().unscaledDeltaTime;
  const float remaining = positionPin - x;
  // Snapping within one step keeps the knob from swinging around its target: at x 23.1 with target
  // 23.17 and step 0.1, the remaining 0.07 ends the slide.
  if (std::fabs(remaining) <= step)
    SetPinX(positionPin);
  else
    SetPinX(x + (remaining > 0 ? step : -step));
}

float UISwitch::PinX() const {
  const engine::RectTransform* knob = KnobRect(pin);
  return knob ? knob->anchoredPosition.x : 0;
}

void UISwitch::SetPinX(float x) {
  if (engine::RectTransform* knob = KnobRect(pin)) knob->anchoredPosition = {x, 0};
}
