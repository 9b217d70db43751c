// Rectangles of the UI. Screen rectangles are in logical screen pixels (see engine/input/screen.h):
// x to the right, y DOWN, (x, y) the top-left corner.
#pragma once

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

// Scale then offset, per axis: how an element's layout space maps onto the screen. The UI honours
// scale but not rotation, so this is all a rectangle ever needs.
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

}  // namespace engine
