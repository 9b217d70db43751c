// A button: a touch that goes down on it and comes up over it calls the onClick listeners.
#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> onClick;

  // Clicks it from code, as a touch would (nothing happens when it is not interactable).
  void Press();

  void OnPointerClick(Vec2 position) override;
};

}  // namespace engine
