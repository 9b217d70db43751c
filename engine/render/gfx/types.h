// Small value types shared by every drawing call: colours, points, rectangles and border insets.
// All positions are float logical pixels with y pointing down.
#pragma once

#include <cstdint>

#include "engine/core/math.h"  // Vec2

namespace engine {

struct Rgba8 {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  std::uint8_t a = 255;

  friend bool operator==(const Rgba8&, const Rgba8&) = default;

  // 0xRRGGBB or 0xRRGGBBAA written the way designers write colours.
  static constexpr Rgba8 Hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb), alpha};
  }
  constexpr Rgba8 WithAlpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
};

namespace colors {
inline constexpr Rgba8 kWhite{255, 255, 255, 255};
inline constexpr Rgba8 kBlack{0, 0, 0, 255};
inline constexpr Rgba8 kTransparent{0, 0, 0, 0};
}  // namespace colors

struct RectF {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;

  friend bool operator==(const RectF&, const RectF&) = default;
  constexpr bool Empty() const { return w <= 0 || h <= 0; }
  constexpr float Right() const { return x + w; }
  constexpr float Bottom() const { return y + h; }
  constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
};

// Border widths of a nine-slice image, in source pixels.
struct Insets {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  friend bool operator==(const Insets&, const Insets&) = default;
  constexpr bool Empty() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
  static constexpr Insets All(float v) { return {v, v, v, v}; }
};

}  // namespace engine
