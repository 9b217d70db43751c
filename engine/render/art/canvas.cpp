#include "engine/render/art/canvas.h"

namespace engine::art {

ColorF Brush::At(Vec2 p) const {
  switch (kind_) {
    case Kind::Solid:
      return a_;
    case Kind::Linear: {
      const Vec2 d = p1_ - p0_;
      const float len2 = d.x * d.x + d.y * d.y;
      const float t = len2 > 0 ? std::clamp(((p.x - p0_.x) * d.x + (p.y - p0_.y) * d.y) / len2, 0.0f, 1.0f) : 0;
      return Mix(a_, b_, t);
    }
    case Kind::Radial: {
      const float dist = std::hypot(p.x - p0_.x, p.y - p0_.y);
      return Mix(a_, b_, std::clamp(dist / std::max(p1_.x, 1e-3f), 0.0f, 1.0f));
    }
  }
  return a_;
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0f) {}

void Canvas::MirrorX() {
  for (int y = 0; y < height_; ++y) {
    float* row = &pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 4];
    for (int x = 0; x < width_ / 2; ++x)
      for (int i = 0; i < 4; ++i)
        std::swap(row[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(i)],
                  row[static_cast<std::size_t>(width_ - 1 - x) * 4 + static_cast<std::size_t>(i)]);
  }
}

Image Canvas::ToImage() const {
  Image image(width_, height_);
  std::uint8_t* out = image.Data();
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    const float a = std::clamp(pixels_[i + 3], 0.0f, 1.0f);
    // Tiny ordered dither keeps wide gradients from banding; it is a pure function of the pixel.
    const std::size_t pixel = i / 4;
    const int x = static_cast<int>(pixel % static_cast<std::size_t>(width_));
    const int y = static_cast<int>(pixel / static_cast<std::size_t>(width_));
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const float dither = (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
    for (int c = 0; c < 3; ++c) {
      const float straight = a > 0 ? pixels_[i + static_cast<std::size_t>(c)] / a : 0;
      out[i + static_cast<std::size_t>(c)] =
          static_cast<std::uint8_t>(std::clamp(straight * 255.0f + 0.5f + dither, 0.0f, 255.0f));
    }
    out[i + 3] = static_cast<std::uint8_t>(std::clamp(a * 255.0f + 0.5f, 0.0f, 255.0f));
  }
  return image;
}

}  // namespace engine::art
