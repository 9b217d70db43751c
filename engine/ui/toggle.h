// An on/off control: a click flips it; `graphic` (the check mark) is shown while it is on.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
 public:
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Refresh() override;
  void OnPointerClick(Vec2 position) override;

 private:
  bool isOn_ = true;
};

}  // namespace engine
