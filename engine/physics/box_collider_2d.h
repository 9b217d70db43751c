// An axis-aligned box in its object's frame (it turns with the object).
#pragma once

#include <cmath>

#include "engine/physics/collider_2d.h"

namespace engine {

class BoxCollider2D : public Collider2D {
 public:
  BoxCollider2D() = default;
  explicit BoxCollider2D(Vec2 size) : size_(size) {}

  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size) {
    size_ = size;
    ShapeChanged();
  }

  void BuildShapes(Vec2 scale, ShapeList2D& out) const override {
    out.AddBox({Offset().x * scale.x, Offset().y * scale.y},
               {size_.x * 0.5f * std::fabs(scale.x), size_.y * 0.5f * std::fabs(scale.y)});
  }

 private:
  Vec2 size_{1, 1};
};

}  // namespace engine
