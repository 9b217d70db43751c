/*
 * Pointer moments set two flags, held and over the control, and Refresh() turns them with the
 * interactable state into a tint.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && IsActiveAndEnabled();
}

Color Selectable::CurrentTint() const {
  if (!IsInteractable()) return colors.disabledColor;
  if (IsPressed()) return colors.pressedColor;
  return colors.normalColor;
}

Graphic* Selectable::TargetGraphic() {
  if (Graphic* g = targetGraphic.Get()) return g;
  return Object().GetComponent<Graphic>();
}

void Selectable::Refresh() {
  if (Graphic* g = TargetGraphic()) g->SetStateTint(CurrentTint());
}

void Selectable::OnPointerDown(Vec2 /*position*/) {
  pressed_ = true;
  inside_ = true;
}

void Selectable::OnPointerDrag(Vec2 /*position*/, bool inside) {
  // The held flag stays set, so sliding back over the control shows it pressed again.
  inside_ = inside;
}

void Selectable::OnPointerUp(Vec2 /*position*/) {
  pressed_ = false;
  inside_ = false;
}

// Without this, a control switched off mid-touch could come back looking pressed.
void Selectable::OnDeactivate() {
  pressed_ = false;
  inside_ = false;
}

}  // namespace engine
