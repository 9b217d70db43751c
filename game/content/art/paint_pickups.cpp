// Coins (gold, with an embossed star), tokens (a faceted pink gem), particles and the Destroy sweep.
#include "game/content/art/art_keys.h"
#include "game/content/art/generators.h"
#include "game/content/art/paint_helpers.h"

namespace game::art {
namespace {

using namespace palette;

// Paints the coin, the token, two white particles and a pink sweep, which PaintPickups files under
// their keys without insets. Each painter fills its own canvas from back to front and returns the
// finished bitmap. Depth comes from layers: the coin's star lies on a darker copy of itself 1.5 px
// lower, and the token's facets are translucent tints over one shaded body. Reordering the fills
// would bury the highlights.
Bitmap PaintCoin() {
  Canvas c(64, 64);
  const RectF all = c.Bounds();
  const Vec2 centre{32, 32};
  const auto disc = sdf::Circle(centre, 27);
  PaintSticker(c, all, disc, Rgb(0xffe98a), kGoldShade, centre + Vec2{-8, -10}, 44);
  // Raised rim: a darker ring, then the lighter face inside it.
  c.Stroke(all, sdf::Circle(centre, 21), 2.2f, Brush::Solid(WithAlpha(kGoldShade, 0.9f)));
  c.Fill(all, sdf::Circle(centre, 20),
         Brush::Linear(centre + Vec2{0, -20}, Rgb(0xffe66b), centre + Vec2{0, 20}, kGold));
  const auto star = sdf::Expand(sdf::Star(centre, 13, 6, 5), 1.5f);
  c.Fill(all, sdf::Translate(star, {0, 1.5f}), Brush::Solid(WithAlpha(kGoldShade, 0.8f)));
  c.Fill(all, star, Brush::Linear(centre + Vec2{0, -13}, Rgb(0xfffbe0), centre + Vec2{0, 12}, Rgb(0xffe27a)));
  PaintGloss(c, all, disc, centre + Vec2{-9, -14}, {9, 5}, 0.6f);
  return c.ToImage();
}

Bitmap PaintToken() {
  Canvas c(64, 64);
  const RectF all = c.Bounds();
  const Vec2 centre{32, 32};
  // The outer and inner corners use the same angles, so corner i of one faces corner i of the
  // other and the facets can be built by index.
  std::array<Vec2, 6> hex;
  std::array<Vec2, 6> inner;
  for (int i = 0; i < 6; ++i) {
    // Steps of 60 degrees go clockwise from the top. Corner 0 is at (32, 5), and corner 1 is near
    // (55.4, 18.5).
    const float a = sdf::kPi / 3 * static_cast<float>(i);
    hex[static_cast<std::size_t>(i)] = centre + Vec2{std::sin(a) * 27, -std::cos(a) * 27};
    inner[static_cast<std::size_t>(i)] = centre + Vec2{std::sin(a) * 14, -std::cos(a) * 14};
  }
  const auto gem = sdf::Expand(sdf::Polygon(hex), 1.5f);
  PaintSticker(c, all, gem, Rgb(0xff9be6), kGemShade, centre + Vec2{-8, -12}, 46);
  // Facets: each side panel a different shade, lit from the top left.
  const float shades[6] = {0.35f, 0.1f, -0.2f, -0.3f, -0.05f, 0.25f};
  for (std::size_t i = 0; i < 6; ++i) {
    // The remainder joins the last corner back to the first, so facet 5 closes the ring instead of
    // reading past the array.
    const std::size_t j = (i + 1) % 6;
    const auto facet = sdf::Polygon(std::array<Vec2, 4>{hex[i], hex[j], inner[j], inner[i]});
    const float s = shades[i];
    // The sign chooses between lightening and darkening, and the size sets the opacity. 0.35 gives
    // white at 35%, while -0.2 gives the purple shade at 32% because dark tones are multiplied by
    // 1.6.
    const ColorF tone = s > 0 ? WithAlpha(kWhite, s) : WithAlpha(kGemShade, -s * 1.6f);
    // The gem acts as the clip, so the tints cannot run over its outline.
    c.FillClipped(all, facet, gem, Brush::Solid(tone));
  }
  const auto table = sdf::Polygon(inner);
  // The flat top is painted after the facets and covers their inner edges.
  c.Fill(all, table, Brush::Linear(centre + Vec2{-10, -12}, Rgb(0xffc2f0), centre + Vec2{10, 12}, kGem));
  c.Stroke(all, table, 1.2f, Brush::Solid(WithAlpha(kWhite, 0.5f)));
  // A twinkle on the upper left facet.
  const Vec2 twinkle = centre + Vec2{-9, -9};
  c.Fill(Around(twinkle, 8), sdf::Star(twinkle, 6, 1.4f, 4), Brush::Solid(kWhite));
  return c.ToImage();
}

Bitmap PaintDot() {
  Canvas c(32, 32);
  // Opacity falls to zero at radius 15, inside the 16 px half width, so the dot has no square
  // edge. The small core keeps its middle solid.
  c.Fill(c.Bounds(), sdf::Circle({16, 16}, 15), Brush::Radial({16, 16}, 15, kWhite, WithAlpha(kWhite, 0)), 1);
  c.Fill(c.Bounds(), sdf::Circle({16, 16}, 6), Brush::Solid(kWhite), 2);
  return c.ToImage();
}

Bitmap PaintSpark() {
  Canvas c(48, 48);
  const Vec2 centre{24, 24};
  c.Glow(c.Bounds(), sdf::Circle(centre, 4), WithAlpha(kWhite, 0.7f), 8);
  c.Fill(c.Bounds(), sdf::Star(centre, 22, 3.5f, 4),
         Brush::Radial(centre, 22, kWhite, WithAlpha(kWhite, 0.3f)));
  // The second star is half as long and turned 45 degrees, so its arms fall between the long ones.
  c.Fill(c.Bounds(), sdf::Rotate(sdf::Star(centre, 11, 2.5f, 4), centre, sdf::kPi / 4), Brush::Solid(kWhite));
  return c.ToImage();
}

Bitmap PaintSweep() {
  Canvas c(256, 64);
  const RectF all = c.Bounds();
  const auto band = sdf::Capsule({24, 32}, {232, 32}, 12);
  // The glow, the pink body and the white core share one centre line, and each is shorter and
  // thinner than the one below, so the streak brightens towards its middle.
  c.Glow(all, band, WithAlpha(kNebulaPink, 0.55f), 10);
  c.Fill(all, sdf::Capsule({30, 32}, {226, 32}, 9),
         Brush::Linear({0, 22}, Rgb(0xffb3e6), {0, 42}, Rgb(0xff5fc8)), 2);
  c.Fill(all, sdf::Capsule({40, 32}, {216, 32}, 3.5f), Brush::Solid(kWhite), 2);
  for (int i = 0; i < 7; ++i) {
    // The stars alternate 12 px above and below the centre line at y 32, with x going from 48 to
    // 210, so they stay within the band's ends.
    const Vec2 at{48 + static_cast<float>(i) * 27, i % 2 == 0 ? 20.0f : 44.0f};
    c.Fill(Around(at, 8), sdf::Star(at, 6, 1.5f, 4), Brush::Solid(WithAlpha(kWhite, 0.9f)));
  }
  return c.ToImage();
}

}  // namespace

void PaintPickups(ArtBook& book) {
  book.Add(keys::kCoin, PaintCoin());
  book.Add(keys::kToken, PaintToken());
  book.Add(keys::kParticleDot, PaintDot());
  book.Add(keys::kParticleSpark, PaintSpark());
  book.Add(keys::kDestroySweep, PaintSweep());
}

}  // namespace game::art
