// An axis-aligned box in world space.
#pragma once

#include "engine/core/math.h"

namespace engine {

struct Bounds {
  Vec3 center{};
  Vec3 extents{};  // half the size

  Vec3 Size() const { return extents * 2.0f; }
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  bool Contains(Vec3 p) const {
    Vec3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
  }
};

}  // namespace engine
