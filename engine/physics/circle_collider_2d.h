// A circle. Under non-uniform scale it keeps round, with the larger of the x and y scales.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/physics/collider_2d.h"

namespace engine {

class CircleCollider2D : public Collider2D {
 public:
  CircleCollider2D() = default;
  explicit CircleCollider2D(float radius) : radius_(radius) {}

  float Radius() const { return radius_; }
  void SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
  }

  void BuildShapes(Vec2 scale, ShapeList2D& out) const override {
    float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
    out.AddCircle({Offset().x * scale.x, Offset().y * scale.y}, radius_ * s);
  }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
