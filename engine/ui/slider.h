// A horizontal slider from minValue (left) to maxValue (right). The value is always kept inside
// the range (setting it, or changing the range, clamps it). Its parts follow the value: the fill
// rect's right anchor (or, when the fill carries a Filled image, that image's fillAmount) and the
// handle's horizontal anchors sit at the normalised value. With `dragEnabled` a touch sets the
// value from its x position over the slide area (the handle's parent, else the fill's parent,
// else the slider itself).
#pragma once

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

class Slider : public Selectable {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  bool wholeNumbers = false;
  bool dragEnabled = true;
  Event<float> onValueChanged;

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  void SetMinValue(float min);
  void SetMaxValue(float max);
  float value() const { return value_; }
  void SetValue(float value);  // clamps, then calls the listeners when it changed
  void SetValueWithoutNotify(float value);
  // 0 at minValue, 1 at maxValue (0 for an empty range).
  float normalizedValue() const;
  void SetNormalizedValue(float normalized);

  // Puts the fill and the handle where the value says.
  void UpdateVisuals();

  void Refresh() override;
  void OnPointerDown(Vec2 position) override;
  void OnPointerDrag(Vec2 position, bool inside) override;

 private:
  float Clamped(float value) const;
  void SetFromPointer(Vec2 position);

  float min_ = 0;
  float max_ = 1;
  float value_ = 0;
};

}  // namespace engine
