// Rectangles of the UI. Screen rectangles are in logical screen pixels (see engine/input/screen.h):
// x to the right, y DOWN, (x, y) the top-left corner.
#pragma once

#include <cmath>

#include "engine/core/math.h"

namespace engine {

struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const UiRect&) const = default;
  constexpr float Right() const { return x + w; }
  constexpr float Bottom() const { return y + h; }
  constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr Vec2 Size() const { return {w, h}; }
  // Half-open: a point on the right or bottom edge belongs to the neighbour.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// Scale then offset, per axis: how an element's layout space maps onto the screen, before any
// turn (UiTurn) of the element or its parents.
struct UiMap {
  Vec2 scale{1, 1};
  Vec2 offset{0, 0};

  constexpr Vec2 Apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  constexpr UiRect Apply(const UiRect& r) const {
    Vec2 a = Apply(Vec2{r.x, r.y});
    return {a.x, a.y, r.w * scale.x, r.h * scale.y};
  }
  // This map after scaling by `s` about the point `about` (given in this map's input space).
  constexpr UiMap ScaledAbout(Vec2 about, Vec2 s) const {
    // p -> about + (p - about) * s, then this map.
    UiMap inner{s, {about.x - about.x * s.x, about.y - about.y * s.y}};
    return {{scale.x * inner.scale.x, scale.y * inner.scale.y},
            {scale.x * inner.offset.x + offset.x, scale.y * inner.offset.y + offset.y}};
  }
};

// A turn of the screen about its origin followed by a shift: how a rotated element, and everything
// under it, is carried after the axis-aligned layout. Degrees are clockwise on the screen (y down).
struct UiTurn {
  float degrees = 0;
  Vec2 shift{0, 0};

  constexpr bool IsIdentity() const { return degrees == 0 && shift.x == 0 && shift.y == 0; }
  static Vec2 Rotate(Vec2 p, float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
  }
  Vec2 Apply(Vec2 p) const {
    const Vec2 turned = Rotate(p, degrees);
    return {turned.x + shift.x, turned.y + shift.y};
  }
  // This turn after a further turn of `more` degrees about `pivot` (a screen point before this
  // turn): p -> this(R(more)(p - pivot) + pivot).
  UiTurn TurnedAbout(Vec2 pivot, float more) const {
    const Vec2 once = Rotate(pivot, degrees), both = Rotate(pivot, degrees + more);
    return {degrees + more, {shift.x + once.x - both.x, shift.y + once.y - both.y}};
  }
};

}  // namespace engine
