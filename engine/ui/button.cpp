#include "engine/ui/button.h"

namespace engine {

void Button::Press() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(Vec2 /*position*/) {
  Press();
}

}  // namespace engine
