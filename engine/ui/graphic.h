// Something a canvas draws: the base of Image, RawImage and Text. One per scene object.
// `raycastTarget` graphics catch touches (and so hide them from whatever lies below, the world
// included); the touch then goes to the nearest control (Button, Slider ...) on the object or
// above it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/tintable.h"
#include "engine/ui/draw_list.h"

namespace engine {

class Graphic : public Component, public Tintable {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // Animations tint UI graphics through `color`.
  Color Tint() const override { return color; }
  void SetTint(Color c) override { color = c; }

  // A control using this graphic as its target multiplies the colour by its state tint
  // (normal, pressed, disabled); `color` itself is left alone.
  void SetStateTint(Color tint) { stateTint_ = tint; }
  Color StateTint() const { return stateTint_; }
  Color DrawColor() const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b, color.a * stateTint_.a};
  }

  // Appends this graphic's commands for the screen rectangle `dest`; `pixelScale` is screen
  // pixels per canvas unit.
  virtual void Emit(const UiRect& dest, float pixelScale, DrawList& out) const = 0;

 protected:
  DrawCommand Command(DrawKind kind, const UiRect& dest, float pixelScale) const;

 private:
  Color stateTint_ = Color::White();
};

}  // namespace engine
