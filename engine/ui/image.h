// A sprite (by key) drawn over the element's rectangle, tinted by `color`. Without a sprite it is
// a plain rectangle of the colour. Filled images show a part given by `fillAmount` (0..1):
// Horizontal from the left, Vertical from the bottom, Radial360 clockwise from twelve o'clock.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  std::string sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;  // read clamped to 0..1

  void Emit(const UiRect& dest, float pixelScale, DrawList& out) const override;
};

}  // namespace engine
