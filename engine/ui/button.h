// A button: a touch that goes down on it and comes up over it calls the onClick listeners.
// onPointerDown hears the press itself, for controls that must answer at once (a tap-to-turn
// area) rather than on release.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> onClick;
  Event<> onPointerDown;

  // Clicks it from code, as a touch would (nothing happens when it is not interactable).
  void Press();

  void OnPointerDown(Vec2 position) override;
  void OnPointerClick(Vec2 position) override;
};

}  // namespace engine
