/*
 * Evaluates gradient brushes, composites scaled bitmaps onto a float surface and converts that
 * surface to 8 bits. Pixels accumulate premultiplied, four floats each in row order, so a layer
 * goes on with one "over" formula for colour and alpha alike. ToImage divides the alpha back out
 * at the end. Blit shares ForEach with the shape painters, which clips to the canvas and passes
 * pixel centres.
 */
#include "engine/render/art/canvas.h"

namespace engine::art {

ColorF Brush::At(Vec2 p) const {
  switch (kind_) {
    case Kind::Solid:
      return a_;
    case Kind::Linear: {
      const Vec2 d = p1_ - p0_;
      const float len2 = d.x * d.x + d.y * d.y;
      // Projects p onto the gradient axis. From (0,0) to (10,0), the point (5,3) gives 50 / 100 =
      // 0.5. Coinciding end points would divide by zero, so they yield colour a.
      const float t =
          len2 > 0 ? std::clamp(((p.x - p0_.x) * d.x + (p.y - p0_.y) * d.y) / len2, 0.0f, 1.0f) : 0;
      return Mix(a_, b_, t);
    }
    case Kind::Radial: {
      const float dist = std::hypot(p.x - p0_.x, p.y - p0_.y);
      // The radius travels in p1_.x; its lower bound avoids a division by zero.
      return Mix(a_, b_, std::clamp(dist / std::max(p1_.x, 1e-3f), 0.0f, 1.0f));
    }
  }
  return a_;
}

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0.0f) {}

void Canvas::Blit(const Bitmap& image, Vec2 at, float scale) {
  const RectF area{at.x, at.y, static_cast<float>(image.Width()) * scale,
                   static_cast<float>(image.Height()) * scale};
  // Premultiplied sample of the image at a fractional pixel position.
  auto sample = [&](float sx, float sy, float* out) {
    const int x0 = static_cast<int>(std::floor(sx));
    const int y0 = static_cast<int>(std::floor(sy));
    const float fx = sx - static_cast<float>(x0);
    const float fy = sy - static_cast<float>(y0);
    for (int i = 0; i < 4; ++i)
      out[i] = 0;
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        const int x = x0 + dx;
        const int y = y0 + dy;
        // Neighbours outside the image add nothing, so the borders fade to transparent.
        if (x < 0 || y < 0 || x >= image.Width() || y >= image.Height()) continue;
        const float w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
        const Rgba8 c = image.At(x, y);
        const float a = static_cast<float>(c.a) / 255.0f;
        out[0] += w * a * static_cast<float>(c.r) / 255.0f;
        out[1] += w * a * static_cast<float>(c.g) / 255.0f;
        out[2] += w * a * static_cast<float>(c.b) / 255.0f;
        out[3] += w * a;
      }
  };
  ForEach(area, [&](Vec2 p, float* px) {
    float s[4];
    // Subtracting 0.5 turns a centre into an index: at scale 1 the centre 0.5 samples source pixel
    // 0 exactly.
    sample((p.x - at.x) / scale - 0.5f, (p.y - at.y) / scale - 0.5f, s);
    for (int i = 0; i < 4; ++i)
      px[i] = s[i] + px[i] * (1 - s[3]);
  });
}

Bitmap Canvas::ToImage() const {
  Bitmap image(width_, height_);
  std::uint8_t* out = image.Data();
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    const float a = std::clamp(pixels_[i + 3], 0.0f, 1.0f);
    // Tiny ordered dither keeps wide gradients from banding; it is a pure function of the pixel.
    const std::size_t pixel = i / 4;
    const int x = static_cast<int>(pixel % static_cast<std::size_t>(width_));
    const int y = static_cast<int>(pixel / static_cast<std::size_t>(width_));
    static constexpr float kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Ranges from -0.46875 to 0.46875, so a value of 100.3 becomes 100 or 101 depending on the
    // pixel.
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
