/*
 * Splits a capsule into two end circles and a box between them, after applying the scale, so a
 * stretched capsule still has round ends.
 */
#include "engine/physics/capsule_collider_2d.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CapsuleCollider2D::BuildShapes(Vec2 scale, ShapeList2D& out) const {
  const Vec2 size{size_.x * std::fabs(scale.x), size_.y * std::fabs(scale.y)};
  const Vec2 center{Offset().x * scale.x, Offset().y * scale.y};
  const bool vertical = direction_ == CapsuleDirection2D::Vertical;
  const float across = vertical ? size.x : size.y;
  const float along = vertical ? size.y : size.x;
  const float radius = across * 0.5f;
  // A vertical 1 x 3 capsule has radius 0.5 and half segment 1, so its ends reach 1.5 from the
  // centre.
  const float halfSegment = std::max(0.0f, along * 0.5f - radius);
  if (halfSegment <= 0) {
    out.AddCircle(center, radius);
    return;
  }
  const Vec2 axis = vertical ? Vec2{0, halfSegment} : Vec2{halfSegment, 0};
  out.AddCircle(center + axis, radius);
  out.AddCircle(center - axis, radius);
  out.AddBox(center, vertical ? Vec2{radius, halfSegment} : Vec2{halfSegment, radius});
}

}  // namespace engine
