// Keeps a canvas's reference resolution in step with the screen: the width is the camera's pixel
// width (or `fixedWidth`), the height `fixedHeight` (or the camera's pixel height), each scaled by
// its percentage. With a canvas scaler that matches the width, a canvas whose reference width is
// the screen's own lays its elements out one unit per screen pixel whatever the window's shape, so
// a taller window gives the screens more room above and below and a wider one at the sides.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/canvas.h"

class CanvasScalerByScreenSize : public engine::Component {
 public:
  engine::Vec2 resolution;  // the reference resolution last set
  bool isFixWidth = false;
  float fixedWidth = 1125;
  bool isFixHeight = true;
  float fixedHeight = 2436;
  bool percentWidth = true;
  float percentWidthValue = 100;
  bool percentHeight = true;
  float percentHeightValue = 100;

  void OnCreate() override;
  void EveryFrame() override;

  // The reference resolution for a camera of this pixel size.
  engine::Vec2 ReferenceFor(int pixelWidth, int pixelHeight) const;

 private:
  void SetResolution();

  engine::Ref<engine::Camera> camera_;
  engine::Ref<engine::CanvasScaler> scaler_;
};
