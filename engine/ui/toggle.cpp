/*
 * Keeps the check graphic's enabled state equal to the on/off value, raising the event only on a
 * real change.
 */
#include "engine/ui/toggle.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::Refresh() {
  Selectable::Refresh();
  // Also catches a graphic assigned or switched since the last set.
  if (Graphic* g = graphic.Get(); g && g->Enabled() != isOn_) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(Vec2 /*position*/) {
  SetIsOn(!isOn_);
}

}  // namespace engine
