// A capsule: a box with a half circle on each end, along its direction. `size` is the full width
// and height; the ends' radius is half the size across the direction. A capsule no longer than it
// is wide is a circle.
#pragma once

#include "engine/physics/collider_2d.h"

namespace engine {

enum class CapsuleDirection2D { Vertical, Horizontal };

class CapsuleCollider2D : public Collider2D {
 public:
  CapsuleCollider2D() = default;
  CapsuleCollider2D(Vec2 size, CapsuleDirection2D direction) : size_(size), direction_(direction) {}

  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size) {
    size_ = size;
    ShapeChanged();
  }
  CapsuleDirection2D Direction() const { return direction_; }
  void SetDirection(CapsuleDirection2D direction) {
    direction_ = direction;
    ShapeChanged();
  }

  void BuildShapes(Vec2 scale, ShapeList2D& out) const override;

 private:
  Vec2 size_{0.5f, 1.0f};
  CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace engine
