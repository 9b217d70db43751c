// The night sky behind the round (far layer), drifting candy clouds and sparkles (near layer) and
// the neon side walls. Every layer tiles vertically: shapes that cross the top or bottom edge are
// painted again one tile height away, and the sky's tone varies with a full period per tile.
#include "game/content/art/art_keys.h"
#include "game/content/art/generators.h"
#include "game/content/art/paint_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace game::art {
namespace {

using namespace palette;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

// Small deterministic generator (xorshift) so every run paints the same sky.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xffffff) / static_cast<float>(0x1000000);
  }
  float Between(float lo, float hi) { return lo + (hi - lo) * Next(); }

 private:
  std::uint32_t state_;
};

// Calls paint(offset) for the shape's own place and for its wrapped copies above or below.
template <class Paint>
void Wrapped(float y, float reach, const Paint& paint) {
  paint(0.0f);
  if (y - reach < 0) paint(static_cast<float>(kHeight));
  if (y + reach > kHeight) paint(-static_cast<float>(kHeight));
}

Bitmap PaintFar() {
  Canvas c(kWidth, kHeight);
  const float h = static_cast<float>(kHeight);
  // Base tone: one smooth swell per tile, darker towards the sides.
  for (int band = 0; band < kHeight; band += 8) {
    const float t = 0.5f + 0.5f * std::cos(2 * sdf::kPi * (static_cast<float>(band) + 4) / h);
    const ColorF tone = Mix(kSkyMiddle, kSkyTop, t);
    c.Fill(
        {0, static_cast<float>(band), kWidth, 8}, [](Vec2) { return -10.0f; },
        Brush::Linear({0, 0}, Darker(tone, 0.35f), {kWidth * 0.5f, 0}, tone));
    c.Fill(
        {kWidth * 0.5f, static_cast<float>(band), kWidth * 0.5f, 8}, [](Vec2) { return -10.0f; },
        Brush::Linear({kWidth * 0.5f, 0}, tone, {kWidth, 0}, Darker(tone, 0.35f)));
  }
  Dice dice(0x5eed01);
  // Nebulae: large soft glows in pink, blue and violet.
  const ColorF nebula_colors[3] = {kNebulaPink, kNebulaBlue, Rgb(0x9b5cff)};
  for (int i = 0; i < 7; ++i) {
    const Vec2 at{dice.Between(-40, kWidth + 40), dice.Between(0, h)};
    const float r = dice.Between(70, 140);
    const ColorF color = WithAlpha(nebula_colors[i % 3], dice.Between(0.10f, 0.18f));
    Wrapped(at.y, r * 3, [&](float dy) {
      const Vec2 p = at + Vec2{0, dy};
      c.Glow(Around(p, r * 3), sdf::Ellipse(p, {r, r * 0.7f}), color, r);
    });
  }
  // Stars: many faint dots, some bright twinkles.
  for (int i = 0; i < 170; ++i) {
    const Vec2 at{dice.Between(4, kWidth - 4), dice.Between(0, h)};
    const float size = dice.Between(0.6f, 1.7f);
    const float alpha = dice.Between(0.35f, 0.95f);
    Wrapped(at.y, 6, [&](float dy) {
      const Vec2 p = at + Vec2{0, dy};
      c.Fill(Around(p, 5), sdf::Circle(p, size), Brush::Solid(WithAlpha(kStar, alpha)), 1.2f);
    });
  }
  for (int i = 0; i < 14; ++i) {
    const Vec2 at{dice.Between(20, kWidth - 20), dice.Between(0, h)};
    const float r = dice.Between(5, 9);
    Wrapped(at.y, r * 3, [&](float dy) {
      const Vec2 p = at + Vec2{0, dy};
      c.Glow(Around(p, r * 3), sdf::Circle(p, 1.5f), WithAlpha(kStar, 0.5f), r * 0.6f);
      c.Fill(Around(p, r + 2), sdf::Star(p, r, r * 0.18f, 4), Brush::Solid(WithAlpha(kStar, 0.9f)));
    });
  }
  return c.ToImage();
}

Bitmap PaintNear() {
  Canvas c(kWidth, kHeight);
  Dice dice(0xc10d5);
  const float h = static_cast<float>(kHeight);
  // Puffy clouds hugging the side walls, leaving the middle of the playfield clear.
  for (int i = 0; i < 6; ++i) {
    const bool left = i % 2 == 0;
    const float y = h / 6 * static_cast<float>(i) + dice.Between(-30, 30);
    const float x = left ? dice.Between(-10, 40) : dice.Between(kWidth - 40, kWidth + 10);
    const float s = dice.Between(0.8f, 1.2f);
    const float dir = left ? 1.0f : -1.0f;
    auto cloud = [=](Vec2 p) {
      float d = sdf::Circle({x, y}, 46 * s)(p);
      d = std::min(d, sdf::Circle({x + dir * 40 * s, y + 14 * s}, 30 * s)(p));
      d = std::min(d, sdf::Circle({x + dir * 10 * s, y - 36 * s}, 30 * s)(p));
      d = std::min(d, sdf::Circle({x - dir * 30 * s, y + 30 * s}, 36 * s)(p));
      return d;
    };
    const ColorF tint = left ? Rgb(0x8e6bff) : Rgb(0xff7fcf);
    Wrapped(y, 120 * s, [&](float dy) {
      const auto moved = sdf::Translate(cloud, {0, dy});
      const RectF area = Around({x, y + dy}, 120 * s);
      c.Glow(area, moved, WithAlpha(tint, 0.25f), 10);
      c.Fill(area, moved,
             Brush::Linear({x, y + dy - 60 * s}, WithAlpha(Lighter(tint, 0.35f), 0.42f), {x, y + dy + 60 * s},
                           WithAlpha(tint, 0.30f)));
      c.FillClipped(area, sdf::Translate(cloud, {-dir * 6, dy + 8}), moved,
                    Brush::Solid(WithAlpha(kWhite, 0.10f)));
    });
  }
  // Floating candy bits: little diamonds and rings drifting across.
  for (int i = 0; i < 16; ++i) {
    const Vec2 at{dice.Between(30, kWidth - 30), dice.Between(0, h)};
    const float r = dice.Between(4, 9);
    const ColorF color = WithAlpha(i % 3 == 0 ? kGem : (i % 3 == 1 ? kMint : kGold), 0.55f);
    Wrapped(at.y, r * 2 + 4, [&](float dy) {
      const Vec2 p = at + Vec2{0, dy};
      if (i % 2 == 0) {
        c.Fill(Around(p, r * 2), sdf::Rotate(sdf::Box(p, {r, r}, r * 0.3f), p, sdf::kPi / 4),
               Brush::Solid(color));
      } else {
        c.Stroke(Around(p, r * 2), sdf::Circle(p, r), 2.2f, Brush::Solid(color));
      }
    });
  }
  return c.ToImage();
}

// A neon rail: a dark pillar with slanted candy stripes and a glowing inner edge on the right.
Bitmap PaintWall() {
  constexpr int kW = 40;
  constexpr int kH = 240;
  Canvas c(kW, kH);
  const RectF all = c.Bounds();
  c.Fill(all, sdf::Box({14, kH * 0.5f}, {14, kH * 0.5f + 4}),
         Brush::Linear({0, 0}, kPanelDeep, {28, 0}, kPanel));
  // Stripes every 40 px (240 is a multiple, so they tile), slanted down towards the playfield.
  for (int i = -1; i <= kH / 40 + 1; ++i) {
    const float y = static_cast<float>(i) * 40;
    c.FillClipped(all, sdf::Capsule({-4, y}, {32, y + 22}, 6), sdf::Box({14, kH * 0.5f}, {14, kH * 0.5f + 4}),
                  Brush::Solid(WithAlpha(Rgb(0x6e4cd8), 0.55f)));
  }
  c.Glow(all, sdf::Box({30, kH * 0.5f}, {2, kH * 0.5f + 20}), WithAlpha(kNebulaPink, 0.7f), 4);
  c.Fill(all, sdf::Box({29, kH * 0.5f}, {2.5f, kH * 0.5f + 20}), Brush::Solid(Rgb(0xffb8ea)));
  c.Fill(all, sdf::Box({29, kH * 0.5f}, {0.8f, kH * 0.5f + 20}), Brush::Solid(kWhite));
  return c.ToImage();
}

}  // namespace

namespace {

// `over` laid on the opaque `under` at `opacity` (straight alpha): an opaque picture.
Bitmap LaidOver(const Bitmap& under, const Bitmap& over, float opacity) {
  Bitmap out = under;
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      const Rgba8 a = under.At(x, y);
      const Rgba8 b = over.At(x, y);
      const float t = static_cast<float>(b.a) / 255.0f * opacity;
      auto mix = [t](std::uint8_t u, std::uint8_t v) {
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(u) * (1 - t) + static_cast<float>(v) * t));
      };
      out.Set(x, y, {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255});
    }
  return out;
}

// `image` stretched to width x height with linear filtering: what drawing it stretched shows.
Bitmap Stretched(const Bitmap& image, int width, int height) {
  Bitmap out(width, height);
  const float sx = static_cast<float>(image.Width()) / static_cast<float>(width);
  const float sy = static_cast<float>(image.Height()) / static_cast<float>(height);
  for (int y = 0; y < height; ++y) {
    const float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f, image.Height() - 1.0f);
    const int y0 = static_cast<int>(fy);
    const int y1 = std::min(y0 + 1, image.Height() - 1);
    const float ty = fy - static_cast<float>(y0);
    for (int x = 0; x < width; ++x) {
      const float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f, image.Width() - 1.0f);
      const int x0 = static_cast<int>(fx);
      const int x1 = std::min(x0 + 1, image.Width() - 1);
      const float tx = fx - static_cast<float>(x0);
      const Rgba8 a = image.At(x0, y0), b = image.At(x1, y0), c = image.At(x0, y1), d = image.At(x1, y1);
      auto mix = [tx, ty](std::uint8_t p, std::uint8_t q, std::uint8_t r, std::uint8_t s) {
        const float top = static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * tx;
        const float bottom = static_cast<float>(r) + (static_cast<float>(s) - static_cast<float>(r)) * tx;
        return static_cast<std::uint8_t>(std::lround(top + (bottom - top) * ty));
      };
      out.Set(x, y,
              {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
               mix(a.a, b.a, c.a, d.a)});
    }
  }
  return out;
}

}  // namespace

void PaintBackgrounds(ArtBook& book) {
  Bitmap far = PaintFar();
  Bitmap near = PaintNear();
  // The round's tiles are square and as tall as the 960-pixel screen: painted at that size, a
  // frame copies the tile without stretching it.
  book.Add(keys::kBackground, Stretched(LaidOver(far, near, 1), keys::kRoundTile, keys::kRoundTile));
  book.Add(keys::kBackgroundMenu, LaidOver(far, near, 0.7f));
  book.Add(keys::kBackgroundFar, std::move(far));
  book.Add(keys::kBackgroundNear, std::move(near));
  Bitmap wall = PaintWall();
  Bitmap mirrored(wall.Width(), wall.Height());
  for (int y = 0; y < wall.Height(); ++y)
    for (int x = 0; x < wall.Width(); ++x)
      mirrored.Set(wall.Width() - 1 - x, y, wall.At(x, y));
  book.Add(keys::kWallLeft, std::move(wall));
  book.Add(keys::kWallRight, std::move(mirrored));
}

}  // namespace game::art
