/*
 * Every change of value, from code or from a pointer, ends in SetValueWithoutNotify(), which
 * clamps, stores and moves the parts. SetValue() adds the event on top, and pointer input reaches
 * it through the normalised value.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_layout.h"

namespace engine {

float Slider::Clamped(float value) const {
  // The bounds are ordered first, so a range with min above max still clamps.
  float lo = min_ < max_ ? min_ : max_;
  float hi = min_ < max_ ? max_ : min_;
  float v = value < lo ? lo : (value > hi ? hi : value);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetMinValue(float min) {
  min_ = min;
  // Narrowing the range can move the value, and listeners then hear of it.
  SetValue(value_);
  UpdateVisuals();
}

void Slider::SetMaxValue(float max) {
  max_ = max;
  SetValue(value_);
  UpdateVisuals();
}

void Slider::SetValue(float value) {
  float before = value_;
  SetValueWithoutNotify(value);
  // Compares the stored values, not the request: asking for 12 when already at a maximum of 10
  // raises no event.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = Clamped(value);
  UpdateVisuals();
}

float Slider::normalizedValue() const {
  if (max_ == min_) return 0;
  // Works for a reversed range too: from 10 to 0, the value 4 gives -6 / -10 = 0.6.
  return Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float normalized) {
  SetValue(Lerp(min_, max_, Clamp01(normalized)));
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    Image* image = fill->Object().GetComponent<Image>();
    if (image && image->type == Image::Type::Filled) {
      image->fillAmount = n;
    } else {
      fill->anchorMin.x = 0;
      fill->anchorMax.x = n;
    }
  }
  if (RectTransform* handle = handleRect.Get()) {
    handle->anchorMin.x = n;
    handle->anchorMax.x = n;
  }
}

void Slider::Refresh() {
  Selectable::Refresh();
  UpdateVisuals();
}

void Slider::SetFromPointer(Vec2 position) {
  if (!dragEnabled) return;
  // The parts are anchored as fractions of their parent, so the touch is measured over that same
  // rectangle.
  const SceneObject* area = &Object();
  if (RectTransform* handle = handleRect.Get(); handle && handle->Object().Parent())
    area = handle->Object().Parent();
  else if (RectTransform* fill = fillRect.Get(); fill && fill->Object().Parent())
    area = fill->Object().Parent();
  UiRect r = ScreenRectOf(ResolveFrame(*area));
  if (r.w <= 0) return;
  // With the area at x 100 and 200 wide, a touch at 150 gives 0.25; touches beyond the ends are
  // clamped.
  SetNormalizedValue((position.x - r.x) / r.w);
}

void Slider::OnPointerDown(Vec2 position) {
  Selectable::OnPointerDown(position);
  SetFromPointer(position);
}

void Slider::OnPointerDrag(Vec2 position, bool inside) {
  Selectable::OnPointerDrag(position, inside);
  SetFromPointer(position);
}

}  // namespace engine
