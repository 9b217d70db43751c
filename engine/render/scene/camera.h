// An orthographic camera. Screen points are in pixels with the origin at the bottom-left corner and
// y up (the convention the game's placement code uses); world points are scene units.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the view's height in world units
  Color backgroundColor{0.08f, 0.07f, 0.16f, 1};
  int depth = 0;

  // The tag of the main camera's object.
  static constexpr char kMainCameraTag[] = "MainCamera";
  // The main camera: the first active camera whose object is tagged kMainCameraTag, else the first
  // active camera; nullptr when there is none.
  static Camera* Main();

  // The screen the cameras draw to is engine::Screen (the window or offscreen frame sets it).
  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;
  float HalfWidth() const { return orthographicSize * Aspect(); }

  // `screen.z` is the distance in front of the camera, added to the camera's z.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // Pixels per world unit at the current screen size.
  float PixelsPerUnit() const;
};

}  // namespace engine
