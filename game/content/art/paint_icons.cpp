// Icons: boosters, energy, heart, the popup close button, pause/play/settings glyphs, success and
// failure badges and the loading spinner.
#include "game/content/art/art_keys.h"
#include "game/content/art/generators.h"
#include "game/content/art/paint_helpers.h"

namespace game::art {
namespace {

using namespace palette;

// Three little runner faces in a row, the front one biggest: "clones".
Bitmap PaintClone() {
  // The loop below draws the same face three times at different sizes, so the layout of a face is
  // written once and scaled by the head's radius.
  Canvas c(96, 96);
  const RectF all = c.Bounds();
  struct Head {
    Vec2 at;
    float r;
    float fade;
  };
  // The order of this list is the paint order. The two heads of radius 17 go down first, so the
  // one of radius 24 covers their inner edges and seems to stand in front.
  for (const Head& head : {Head{{27, 36}, 17, 0.35f}, Head{{69, 36}, 17, 0.35f}, Head{{48, 58}, 24, 0}}) {
    const auto body = sdf::Circle(head.at, head.r);
    // The back heads blend 35% of the way towards a second pair of tones, while the front head has
    // a fade of 0 and keeps the first pair.
    const ColorF light = Mix(Lighter(kMint, 0.25f), Rgb(0xb9fff0), head.fade);
    const ColorF dark = Mix(kMintShade, kMint, head.fade);
    PaintSticker(c, all, body, light, dark, head.at + Vec2{-head.r * 0.35f, -head.r * 0.5f}, head.r * 2);
    PaintGloss(c, all, body, head.at + Vec2{-head.r * 0.35f, -head.r * 0.6f}, {head.r * 0.35f, head.r * 0.2f},
               0.5f);
    // The eye offsets are written for a head of radius 24, and this factor shrinks them for the
    // others: 17 / 24 is about 0.71, so an offset of -3 becomes about -2.1.
    const float e = head.r / 24;
    PaintEye(c, head.at + Vec2{-3 * e, -2 * e}, {5 * e, 6.5f * e}, 3.2f * e, {1.5f * e, 0.5f});
    PaintEye(c, head.at + Vec2{10 * e, -2 * e}, {4.6f * e, 6 * e}, 3 * e, {1.5f * e, 0.5f});
  }
  return c.ToImage();
}

// A round bomb with a lit fuse.
Bitmap PaintDestroy() {
  Canvas c(96, 96);
  const RectF all = c.Bounds();
  const Vec2 centre{44, 56};
  // The neck is a box placed straight above the centre and then turned 0.6 radians around it, so
  // it stays on the rim. The fuse below starts at offset (18, -28), about 0.57 radians from
  // vertical, so the two line up. Change one and the other must follow.
  const auto bomb = sdf::Union(sdf::Circle(centre, 27),
                               sdf::Rotate(sdf::Box(centre + Vec2{0, -28}, {8, 6}, 2), centre, 0.6f));
  PaintDropShadow(c, all, bomb, 3, 3);
  PaintSticker(c, all, bomb, Rgb(0x5a4b9a), Rgb(0x221a4d), centre + Vec2{-10, -12}, 48);
  PaintGloss(c, all, sdf::Circle(centre, 27), centre + Vec2{-11, -12}, {9, 6}, 0.55f);
  const auto fuse = sdf::Capsule(centre + Vec2{18, -28}, centre + Vec2{28, -38}, 2.2f);
  // The widened ink copy has to come before the coloured fuse, which covers its middle and leaves
  // a 2 px outline.
  c.Fill(all, sdf::Expand(fuse, 2), Brush::Solid(kInk));
  c.Fill(all, fuse, Brush::Solid(Rgb(0xd9b98f)));
  const Vec2 spark = centre + Vec2{30, -40};
  // The glow is laid down before the star so that it shows around the points and does not veil
  // them.
  c.Glow(Around(spark, 20), sdf::Circle(spark, 4), WithAlpha(kEnergy, 0.8f), 6);
  c.Fill(Around(spark, 14), sdf::Star(spark, 12, 4, 8, 0.2f),
         Brush::Radial(spark, 12, kWhite, Rgb(0xff8a1f)));
  return c.ToImage();
}

Bitmap PaintEnergy() {
  Canvas c(64, 64);
  const RectF all = c.Bounds();
  // Growing the polygon by 1.5 px thickens the bolt and softens its sharp corners.
  const auto bolt = sdf::Expand(
      sdf::Polygon(std::array<Vec2, 6>{Vec2{38, 5}, {14, 36}, {30, 36}, {24, 59}, {50, 26}, {33, 26}}), 1.5f);
  PaintDropShadow(c, all, bolt, 2, 2);
  PaintSticker(c, all, bolt, Rgb(0xfff7b0), Rgb(0xffb21e), {24, 14}, 54);
  // The pale triangle is a highlight. Passing the bolt as the clip keeps it off the outline and
  // the background.
  c.FillClipped(all, sdf::Polygon(std::array<Vec2, 3>{Vec2{36, 9}, {20, 32}, {28, 32}}), bolt,
                Brush::Solid(WithAlpha(kWhite, 0.5f)));
  return c.ToImage();
}

Bitmap PaintHeart() {
  Canvas c(64, 64);
  const RectF all = c.Bounds();
  const auto heart = sdf::Heart({32, 33}, 52);
  PaintDropShadow(c, all, heart, 2, 2);
  PaintSticker(c, all, heart, Rgb(0xff9ab5), Rgb(0xd01d4f), {22, 20}, 48);
  PaintGloss(c, all, heart, {21, 21}, {7, 4.5f}, 0.6f);
  return c.ToImage();
}

// Coloured round badge with a white glyph (close, tick, cross).
template <class Glyph>
Bitmap PaintBadge(int size, ColorF light, ColorF dark, const Glyph& glyph) {
  // The glyph must already be in the badge's own pixel coordinates, centred on size / 2, because
  // nothing here moves or scales it. The callers pass a centre of 32 for a 64 px badge and 48 for
  // a 96 px one.
  Canvas c(size, size);
  const RectF all = c.Bounds();
  const float s = static_cast<float>(size);
  const Vec2 centre{s * 0.5f, s * 0.5f};
  // The 5 px margin leaves room for the outline and shadow: a 64 px badge gets a disc of radius
  // 27, a 96 px one a disc of radius 43.
  const auto disc = sdf::Circle(centre, s * 0.5f - 5);
  PaintDropShadow(c, all, disc, 2, 2);
  PaintSticker(c, all, disc, light, dark, centre + Vec2{-s * 0.12f, -s * 0.18f}, s * 0.9f);
  PaintGloss(c, all, disc, centre + Vec2{-s * 0.14f, -s * 0.24f}, {s * 0.2f, s * 0.1f}, 0.45f);
  // A dark copy, half a pixel fatter and 2 px lower, goes under the white glyph and makes it look
  // raised. Drawn after the glyph it would hide it.
  c.Fill(all, sdf::Translate(sdf::Expand(glyph, 0.5f), {0, 2}), Brush::Solid(WithAlpha(dark, 0.8f)));
  c.Fill(all, glyph, Brush::Solid(kWhite));
  return c.ToImage();
}

// `half` is the reach of each arm along both axes. With centre (32, 32) and half 9, one bar runs
// from (23, 23) to (41, 41) and the other from (23, 41) to (41, 23).
auto CrossGlyph(Vec2 c, float half, float width) {
  return sdf::Union(sdf::Capsule(c - Vec2{half, half}, c + Vec2{half, half}, width),
                    sdf::Capsule(c + Vec2{-half, half}, c + Vec2{half, -half}, width));
}

// White glyph with an ink outline and a soft shadow, for icon buttons.
template <class Glyph>
Bitmap PaintGlyph(const Glyph& glyph) {
  // Glyphs are designed directly on this 64 x 64 canvas and are not rescaled, so a shape has to
  // keep its own margin for the outline and shadow.
  Canvas c(64, 64);
  const RectF all = c.Bounds();
  PaintDropShadow(c, all, glyph, 2, 2, 0.3f);
  // The outline is the glyph grown by kOutline with the glyph painted over it. Growing also eats
  // into holes, so a door or a keyhole gets an ink edge as well.
  c.Fill(all, sdf::Expand(glyph, kOutline), Brush::Solid(kInk));
  c.Fill(all, glyph, Brush::Linear({0, 10}, kWhite, {0, 54}, Rgb(0xe4dcff)));
  return c.ToImage();
}

// Builds the shape as a function from a point to a signed value, negative inside and positive
// outside, which is the form the fill and the other shape operations take. The lambda copies the
// centre, so it stays valid after this function returns.
auto GearGlyph() {
  const Vec2 c{32, 32};
  return [=](Vec2 p) {
    const Vec2 q = p - c;
    const float r = sdf::Length(q);
    const float a = std::atan2(q.y, q.x);
    // Eight teeth: a radius that steps between 17 and 23 with rounded flanks.
    const float tooth = std::clamp(std::cos(a * 8) * 2.2f, -1.0f, 1.0f);
    // The clamped wave lies between -1 and 1, so the rim moves between 16.5 and 23.5. At angle 0
    // the cosine gives 2.2, which is clamped to 1, and the rim is at 23.5.
    const float outer = 20 + tooth * 3.5f;
    // Taking the larger value intersects "inside the rim" with "outside radius 8", which cuts the
    // hub hole. At the centre r is 0 and the result is 8, so that point is outside.
    return std::max(r - outer, 8 - r);
  };
}

// Draws one still frame: ten dots on a circle of radius 34 that grow and brighten clockwise, like
// a tail behind the last one.
Bitmap PaintSpinner() {
  Canvas c(96, 96);
  const Vec2 centre{48, 48};
  for (int i = 0; i < 10; ++i) {
    const float a = 2 * sdf::kPi * static_cast<float>(i) / 10;
    // With y pointing down, sine for x and negative cosine for y put dot 0 at the top and send the
    // rest clockwise.
    const Vec2 at = centre + Vec2{std::sin(a) * 34, -std::cos(a) * 34};
    // t runs from 0.1 to 1 and never reaches 0, so even the first dot is visible, with radius 4.4
    // and opacity 0.235. The last has radius 8 and full opacity.
    const float t = static_cast<float>(i + 1) / 10;
    c.Fill(Around(at, 12), sdf::Circle(at, 4 + 4 * t), Brush::Solid(WithAlpha(kWhite, 0.15f + 0.85f * t)));
  }
  return c.ToImage();
}

// Part of a ring (centre c, radius r, thickness w) on the side of the line through c with normal n.
auto Arc(Vec2 c, float r, float w, Vec2 n) {
  // The first field is negative within w / 2 of the circle, the second on the side n points to.
  // Arc({30, 32}, 10, 4, {1, 0}) keeps distances 8 to 12 where x is above 30. Keep n at unit
  // length, or the cut edge will grow unevenly when the shape is expanded.
  return sdf::Intersect([=](Vec2 p) { return std::fabs(sdf::Length(p - c) - r) - w * 0.5f; },
                        [=](Vec2 p) { return -sdf::Dot(p - c, n); });
}

auto MusicGlyph() {
  const auto head_a = sdf::Rotate(sdf::Ellipse({21, 47}, {7.5f, 5.5f}), {21, 47}, -0.4f);
  const auto head_b = sdf::Rotate(sdf::Ellipse({45, 42}, {7.5f, 5.5f}), {45, 42}, -0.4f);
  // Boxes take a centre and half sizes, so the stems span y 15 to 47 and 10 to 42. Each ends at
  // the middle of its note head, and the slanted beam covers both tops.
  const auto stems = sdf::Union(sdf::Box({27, 31}, {2.2f, 16}), sdf::Box({51, 26}, {2.2f, 16}));
  const auto beam = sdf::Polygon(std::array<Vec2, 4>{Vec2{25, 14}, {53, 9}, {53, 17}, {25, 22}});
  return sdf::Union(sdf::Union(head_a, head_b), sdf::Union(stems, beam));
}

auto SoundGlyph() {
  const auto body = sdf::Expand(
      sdf::Polygon(std::array<Vec2, 6>{Vec2{10, 25}, {20, 25}, {32, 14}, {32, 50}, {20, 39}, {10, 39}}),
      1.5f);
  // Both arcs share the centre (30, 32) and face right, so they read as waves leaving the speaker.
  return sdf::Union(body, sdf::Union(Arc({30, 32}, 10, 4, {1, 0}), Arc({30, 32}, 20, 4, {1, 0})));
}

auto TrophyGlyph() {
  // The lambda is negative below y 20, so it keeps the lower half of the circle. The box then adds
  // straight walls from y 8 to 20 with the same half width of 17, and the two join without a step.
  const auto cup = sdf::Union(sdf::Intersect(sdf::Circle({32, 20}, 17), [](Vec2 p) { return 20 - p.y; }),
                              sdf::Box({32, 14}, {17, 6}));
  const auto handles = sdf::Union(Arc({15, 22}, 7, 3.5f, {-1, 0}), Arc({49, 22}, 7, 3.5f, {1, 0}));
  // The stem spans y 36 to 48: it overlaps the cup, whose bottom is at 37, and meets the top of
  // the base at 48. Moving one part can open a gap.
  const auto stem = sdf::Box({32, 42}, {3.5f, 6});
  const auto base = sdf::Box({32, 52}, {12, 4}, 2);
  return sdf::Union(sdf::Union(cup, handles), sdf::Union(stem, base));
}

auto ShareGlyph() {
  const Vec2 a{18, 32}, b{46, 16}, c{46, 48};
  return sdf::Union(sdf::Union(sdf::Circle(a, 7.5f), sdf::Union(sdf::Circle(b, 7.5f), sdf::Circle(c, 7.5f))),
                    sdf::Union(sdf::Capsule(a, b, 2.5f), sdf::Capsule(a, c, 2.5f)));
}

auto HomeGlyph() {
  const auto shape = sdf::Expand(sdf::Polygon(std::array<Vec2, 7>{
                                     Vec2{32, 9}, {56, 31}, {48, 31}, {48, 54}, {16, 54}, {16, 31}, {8, 31}}),
                                 1.5f);
  // The door is cut out after the walls have been grown, so its size is not affected by that
  // growth.
  return sdf::Subtract(shape, sdf::Box({32, 47}, {5.5f, 8}, 2));
}

auto ArrowGlyph() {
  return sdf::Expand(sdf::Polygon(std::array<Vec2, 7>{
                         Vec2{10, 26}, {32, 26}, {32, 13}, {54, 32}, {32, 51}, {32, 38}, {10, 38}}),
                     2);
}

auto LockGlyph() {
  const auto body = sdf::Box({32, 40}, {17, 14}, 4);
  // The half ring ends at x 21 and 43, where two short legs of the same 5 px thickness carry it
  // down into the body, whose top is at y 26.
  const auto shackle = sdf::Union(Arc({32, 26}, 11, 5, {0, -1}),
                                  sdf::Union(sdf::Box({21, 28}, {2.5f, 4}), sdf::Box({43, 28}, {2.5f, 4})));
  const auto keyhole = sdf::Union(sdf::Circle({32, 38}, 4), sdf::Box({32, 44}, {1.8f, 5}));
  // The keyhole is subtracted last, from body and shackle together, so that it is a real hole.
  return sdf::Subtract(sdf::Union(body, shackle), keyhole);
}

auto ShopGlyph() {
  const auto bag =
      sdf::Expand(sdf::Polygon(std::array<Vec2, 4>{Vec2{13, 24}, {51, 24}, {47, 54}, {17, 54}}), 2);
  const auto handle = Arc({32, 24}, 10, 4, {0, -1});
  return sdf::Subtract(sdf::Union(bag, handle),
                       sdf::Union(sdf::Circle({24, 33}, 2.5f), sdf::Circle({40, 33}, 2.5f)));
}

auto VersusGlyph() {
  // Two crossed swords.
  auto sword = [](Vec2 tip, Vec2 hilt, Vec2 guard_a, Vec2 guard_b) {
    // The pommel sits beyond the hilt by 12% of the blade's length. For tip (12, 12) and hilt (46,
    // 46) it lands near (50, 50), still on the blade's line.
    return sdf::Union(sdf::Union(sdf::Capsule(tip, hilt, 3), sdf::Capsule(guard_a, guard_b, 2.5f)),
                      sdf::Circle(hilt + (hilt - tip) * 0.12f, 4));
  };
  // The second sword mirrors the first about x 32, so an edit to one needs the mirrored edit in
  // the other.
  return sdf::Union(sword({12, 12}, {46, 46}, {36, 48}, {48, 36}),
                    sword({52, 12}, {18, 46}, {16, 36}, {28, 48}));
}

auto TapGlyph() {
  // A finger-tip dot with the ripple it makes.
  const Vec2 c{32, 32};
  // Both lambdas capture by copy. The inner one outlives the call that made it, so references to r
  // and w would dangle.
  auto ring = [c](float r, float w) {
    return [=](Vec2 p) { return std::fabs(sdf::Length(p - c) - r) - w * 0.5f; };
  };
  return sdf::Union(sdf::Circle(c, 7.5f), sdf::Union(ring(16, 3.5f), ring(24, 2.5f)));
}

}  // namespace

// Paints every icon at once, during this call, and files each under its key. Round badges go
// through PaintBadge and button glyphs through PaintGlyph, while the boosters, energy, heart and
// spinner have their own painters.
void PaintIcons(ArtBook& book) {
  book.Add(keys::kIconClone, PaintClone());
  book.Add(keys::kIconDestroy, PaintDestroy());
  book.Add(keys::kIconEnergy, PaintEnergy());
  book.Add(keys::kIconHeart, PaintHeart());
  book.Add(keys::kIconClose, PaintBadge(64, Rgb(0xff8aa0), kFailureShade, CrossGlyph({32, 32}, 9, 3.6f)));
  book.Add(keys::kIconPause,
           PaintGlyph(sdf::Union(sdf::Box({23, 32}, {5.5f, 17}, 3), sdf::Box({41, 32}, {5.5f, 17}, 3))));
  book.Add(keys::kIconPlay,
           PaintGlyph(sdf::Expand(sdf::Polygon(std::array<Vec2, 3>{Vec2{22, 14}, {50, 32}, {22, 50}}), 3)));
  book.Add(keys::kIconSettings, PaintGlyph(GearGlyph()));
  // This is the centre of a 96 px badge, shared by the tick and the cross.
  const Vec2 mid{48, 48};
  // The tick's two strokes share the point (43, 63), so they meet in a closed corner.
  book.Add(keys::kIconTick, PaintBadge(96, Rgb(0x8ff0b6), kSuccessShade,
                                       sdf::Union(sdf::Capsule(mid + Vec2{-18, 2}, mid + Vec2{-5, 15}, 6),
                                                  sdf::Capsule(mid + Vec2{-5, 15}, mid + Vec2{19, -13}, 6))));
  book.Add(keys::kIconCross, PaintBadge(96, Rgb(0xff9aae), kFailureShade, CrossGlyph(mid, 15, 6)));
  book.Add(keys::kSpinner, PaintSpinner());
  book.Add(keys::kIconMusic, PaintGlyph(MusicGlyph()));
  book.Add(keys::kIconSound, PaintGlyph(SoundGlyph()));
  book.Add(keys::kIconTrophy, PaintGlyph(TrophyGlyph()));
  book.Add(keys::kIconShare, PaintGlyph(ShareGlyph()));
  book.Add(keys::kIconStar, PaintGlyph(sdf::Expand(sdf::Star({32, 34}, 24, 11, 5), 2)));
  book.Add(keys::kIconHome, PaintGlyph(HomeGlyph()));
  book.Add(keys::kIconArrow, PaintGlyph(ArrowGlyph()));
  book.Add(keys::kIconLock, PaintGlyph(LockGlyph()));
  book.Add(keys::kIconShop, PaintGlyph(ShopGlyph()));
  book.Add(keys::kIconVersus, PaintGlyph(VersusGlyph()));
  book.Add(keys::kIconTap, PaintGlyph(TapGlyph()));
}

}  // namespace game::art
