// The primitive shapes a collider is made of, as the physics world turns them into fixtures:
// circles and boxes in the collider object's own frame, with its scale already applied.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/math.h"

namespace engine {

struct Shape2D {
  enum class Kind : uint8_t { Circle, Box };
  Kind kind = Kind::Circle;
  Vec2 center{};
  float radius = 0;  // circles
  Vec2 halfSize{};   // boxes, axis-aligned in the collider object's frame
};

// At most three primitives: a capsule is two circles and a box.
struct ShapeList2D {
  std::array<Shape2D, 3> shapes{};
  int count = 0;

  void AddCircle(Vec2 center, float radius) {
    if (count < static_cast<int>(shapes.size()))
      shapes[static_cast<size_t>(count++)] = {Shape2D::Kind::Circle, center, radius, {}};
  }
  void AddBox(Vec2 center, Vec2 halfSize) {
    if (count < static_cast<int>(shapes.size()))
      shapes[static_cast<size_t>(count++)] = {Shape2D::Kind::Box, center, 0, halfSize};
  }
};

}  // namespace engine
