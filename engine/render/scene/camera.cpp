/*
 * Picks the main camera and converts between screen pixels, viewport fractions and world points.
 * Screen points become fractions of the view first, then world points; the opposite direction
 * undoes the camera's position and rotation before scaling to pixels.
 */
#include "engine/render/scene/camera.h"

#include <algorithm>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"

namespace engine {

Camera* Camera::Main() {
  World* world = World::CurrentOrNull();
  if (!world) return nullptr;
  if (SceneObject* tagged = world->FindWithTag(kMainCameraTag)) {
    // A tagged object with no enabled camera falls through to the general search.
    if (auto* camera = tagged->GetComponent<Camera>(); camera && camera->Enabled()) return camera;
  }
  return world->FindFirst<Camera>();
}

// The minimum of 1 keeps Aspect and the pixel conversions from dividing by zero.
int Camera::PixelWidth() const { return std::max(1, Screen::Width()); }
int Camera::PixelHeight() const { return std::max(1, Screen::Height()); }
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }
float Camera::PixelsPerUnit() const { return static_cast<float>(PixelHeight()) / (2 * orthographicSize); }

// Viewport 0.5, 0.5 is the view's centre. With a half width of 8, x = 0.75 lies 4 units to the
// camera's right, before its rotation is applied.
Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Transform& t = transform();
  Vec3 local{(viewport.x - 0.5f) * 2 * HalfWidth(), (viewport.y - 0.5f) * 2 * orthographicSize, viewport.z};
  return t.Position() + t.Rotation().Rotate(local);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint(
      {screen.x / static_cast<float>(PixelWidth()), screen.y / static_cast<float>(PixelHeight()), screen.z});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Transform& t = transform();
  Vec3 local = t.Rotation().Inverse().Rotate(world - t.Position());
  float vx = local.x / (2 * HalfWidth()) + 0.5f;
  float vy = local.y / (2 * orthographicSize) + 0.5f;
  return {vx * static_cast<float>(PixelWidth()), vy * static_cast<float>(PixelHeight()), local.z};
}

}  // namespace engine
