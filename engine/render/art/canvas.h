// A float RGBA painting surface for generating art: shapes are signed-distance functions
// (negative inside, in pixels), painted with anti-aliased edges, gradients, soft shadows and
// clipped highlights. Everything is deterministic; the result becomes an Bitmap.
#pragma once

#include "engine/render/gfx/image.h"
#include "engine/render/gfx/types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::art {

// Straight-alpha colour with float channels in 0..1.
struct ColorF {
  float r = 0, g = 0, b = 0, a = 1;
};

constexpr ColorF Rgb(std::uint32_t hex, float alpha = 1) {
  return {static_cast<float>((hex >> 16) & 0xff) / 255.0f, static_cast<float>((hex >> 8) & 0xff) / 255.0f,
          static_cast<float>(hex & 0xff) / 255.0f, alpha};
}
inline ColorF Mix(ColorF a, ColorF b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline ColorF WithAlpha(ColorF c, float a) {
  return {c.r, c.g, c.b, a};
}
inline ColorF Lighter(ColorF c, float t) {
  return Mix(c, {1, 1, 1, c.a}, t);
}
inline ColorF Darker(ColorF c, float t) {
  return Mix(c, {0, 0, 0, c.a}, t);
}

// How a painted shape is coloured at each point.
class Brush {
 public:
  static Brush Solid(ColorF c) { return Brush(Kind::Solid, {}, {}, c, c); }
  // From colour a at point p0 to colour b at point p1, clamped outside.
  static Brush Linear(Vec2 p0, ColorF a, Vec2 p1, ColorF b) { return Brush(Kind::Linear, p0, p1, a, b); }
  // From `inner` at the centre to `outer` at `radius`.
  static Brush Radial(Vec2 centre, float radius, ColorF inner, ColorF outer) {
    return Brush(Kind::Radial, centre, {radius, 0}, inner, outer);
  }
  ColorF At(Vec2 p) const;

 private:
  enum class Kind { Solid, Linear, Radial };
  Brush(Kind kind, Vec2 p0, Vec2 p1, ColorF a, ColorF b) : kind_(kind), p0_(p0), p1_(p1), a_(a), b_(b) {}
  Kind kind_;
  Vec2 p0_, p1_;
  ColorF a_, b_;
};

class Canvas {
 public:
  Canvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  RectF Bounds() const { return {0, 0, static_cast<float>(width_), static_cast<float>(height_)}; }

  // Paints the inside of `sdf` (a callable Vec2 -> float distance in pixels) within `area`.
  // `feather` widens the edge for softer shapes (1 = one-pixel anti-aliasing).
  template <class Sdf>
  void Fill(RectF area, const Sdf& sdf, const Brush& brush, float feather = 1) {
    Paint(
        area, [&](Vec2 p) { return std::clamp(0.5f - sdf(p) / feather, 0.0f, 1.0f); }, brush);
  }
  // Paints only where both `sdf` and `clip` are inside (highlights, stripes on a body).
  template <class Sdf, class Clip>
  void FillClipped(RectF area, const Sdf& sdf, const Clip& clip, const Brush& brush, float feather = 1) {
    Paint(
        area, [&](Vec2 p) { return std::clamp(0.5f - std::max(sdf(p) / feather, clip(p)), 0.0f, 1.0f); },
        brush);
  }
  // A blurred copy of the shape (shadows and glows): coverage falls off over `blur` pixels.
  template <class Sdf>
  void Glow(RectF area, const Sdf& sdf, ColorF color, float blur) {
    Paint(
        area,
        [&](Vec2 p) {
          const float t = std::clamp(0.5f - sdf(p) / (2 * blur), 0.0f, 1.0f);
          return t * t * (3 - 2 * t);
        },
        Brush::Solid(color));
  }
  // An outline of width `width` centred on the shape's edge.
  template <class Sdf>
  void Stroke(RectF area, const Sdf& sdf, float width, const Brush& brush) {
    Fill(
        area, [&](Vec2 p) { return std::fabs(sdf(p)) - width * 0.5f; }, brush);
  }
  // Removes paint inside the shape (holes).
  template <class Sdf>
  void Erase(RectF area, const Sdf& sdf) {
    ForEach(area, [&](Vec2 p, float* px) {
      const float keep = 1 - std::clamp(0.5f - sdf(p), 0.0f, 1.0f);
      for (int i = 0; i < 4; ++i)
        px[i] *= keep;
    });
  }

  // The 8-bit image (straight alpha, lightly dithered).
  Bitmap ToImage() const;
  // Paints an image scaled by `scale` with its top-left corner at `at` (bilinear, over).
  void Blit(const Bitmap& image, Vec2 at, float scale);

 private:
  template <class Coverage>
  void Paint(RectF area, const Coverage& coverage, const Brush& brush) {
    ForEach(area, [&](Vec2 p, float* px) {
      const float c = coverage(p);
      if (c <= 0) return;
      const ColorF s = brush.At(p);
      const float a = s.a * c;
      px[0] = s.r * a + px[0] * (1 - a);
      px[1] = s.g * a + px[1] * (1 - a);
      px[2] = s.b * a + px[2] * (1 - a);
      px[3] = a + px[3] * (1 - a);
    });
  }
  template <class Fn>
  void ForEach(RectF area, const Fn& fn) {
    const int x0 = std::max(0, static_cast<int>(std::floor(area.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(area.y)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(area.Right())));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(area.Bottom())));
    for (int y = y0; y < y1; ++y) {
      float* row = &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4];
      for (int x = x0; x < x1; ++x)
        fn(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f},
           row + static_cast<std::size_t>(x) * 4);
    }
  }

  int width_;
  int height_;
  std::vector<float> pixels_;  // premultiplied RGBA
};

// Area helpers: a square around a centre, and a rectangle grown on every side.
constexpr RectF Around(Vec2 c, float half) {
  return {c.x - half, c.y - half, half * 2, half * 2};
}
constexpr RectF Grow(RectF r, float by) {
  return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

}  // namespace engine::art
