/*
 * Turns pointer events into listener calls, with touch and code clicks sharing one interactable
 * check.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(Vec2 position) {
  Selectable::OnPointerDown(position);
  onPointerDown.Invoke();
}

void Button::OnPointerClick(Vec2 /*position*/) {
  Press();
}

}  // namespace engine
