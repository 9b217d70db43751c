// A canvas: the root of one UI tree, drawn over the world in screen space. Its scene object's
// children (and theirs) with RectTransforms are its elements. Canvases are drawn in ascending
// sortingOrder (equal orders in scene order); a higher order is drawn on top and gets touches
// first. A Canvas below another canvas's object is not a root: it is laid out and drawn as part
// of that outer canvas.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas : public Component {
 public:
  int sortingOrder = 0;

  // True when no object above this one carries a Canvas.
  bool IsRoot() const;
  // Screen pixels per canvas unit: from a CanvasScaler on the same object, else 1.
  float ScaleFactor() const;
};

// How canvas units map to screen pixels.
//   ConstantPixelSize: `scaleFactor` pixels per unit whatever the screen.
//   ScaleWithScreenSize: the screen is compared with `referenceResolution`; the factor blends
//   the width ratio (matchWidthOrHeight 0) and the height ratio (1) in logarithmic space, so a
//   match of 0.5 on a screen twice as wide and equally high gives sqrt(2).
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1;
  Vec2 referenceResolution{540, 960};
  float matchWidthOrHeight = 0;

  float ScaleFactorFor(Vec2 screenSize) const;
};

}  // namespace engine
