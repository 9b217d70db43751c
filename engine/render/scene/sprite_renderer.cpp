/*
 * Works out a sprite's size in its own units, then the upright world box around the scaled and
 * rotated picture.
 */
#include "engine/render/scene/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"

namespace engine {

Vec2 SpriteRenderer::LocalSize() const {
  if (drawMode == SpriteDrawMode::Sliced) return size;
  const SpriteInfo* info = Info();
  return info ? info->WorldSize() : Vec2{};
}

Bounds SpriteRenderer::GetBounds() const {
  Transform& t = transform();
  Vec2 local = LocalSize();
  Vec3 scale = t.LossyScale();
  float hw = std::abs(local.x * scale.x) * 0.5f;
  float hh = std::abs(local.y * scale.y) * 0.5f;
  // The box of a rotated rectangle.
  float radians = t.EulerZ() * kDegToRad;
  float c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
  Vec3 center = t.Position();
  // The second triple is half extents: 4 by 2 turned 90 degrees has hw 2 and hh 1, giving 1 and 2.
  return {{center.x, center.y, center.z}, {hw * c + hh * s, hw * s + hh * c, 0}};
}

}  // namespace engine
