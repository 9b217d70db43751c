// The runner: a round, bouncy little creature with big eyes, five colourways (skins).
#include "game/content/art/art_keys.h"
#include "game/content/art/generators.h"
#include "game/content/art/paint_helpers.h"

namespace game::art {
namespace {

// What a skin wears on its head. A new value needs its own case in PaintTopper, or nothing is
// drawn for it.
enum class Topper { Sprout, Ears, Crown, Antenna, Halo };

// One skin's colours. The body is shaded from a lightened `body` to `shade`; `shade` also colours
// the feet and the antenna stalk.
struct Look {
  ColorF body;
  ColorF shade;
  Topper topper;
};

constexpr int kSize = 96;

// Body and foot placement in canvas pixels, with y growing downwards.
struct Pose {
  Vec2 centre;
  Vec2 radii;
  float foot_spread;
  float foot_lift;  // the front foot is raised by this much
};

// Indexed by frame. Centre and radius change together so the body's lowest point stays at y = 85
// (57 + 28, 60 + 25, 55 + 30); changing one alone would make the runner sink or float between
// frames.
constexpr Pose kPoses[keys::kCharacterFrames] = {
    {{48, 57}, {29, 28}, 13, 0},  // standing
    {{48, 60}, {32, 25}, 16, 0},  // squashed on landing
    {{48, 55}, {27, 30}, 10, 5},  // stretched mid-hop
};

// Draws the headgear around `top`, a point just inside the top of the head, so negative y offsets
// go upwards. `lean` shifts the sprout and the antenna sideways; the other toppers ignore it. Must
// run before the body is painted, which then covers the lower ends.
void PaintTopper(Canvas& c, const Look& look, Vec2 top, float lean) {
  using namespace palette;
  switch (look.topper) {
    case Topper::Sprout: {
      const auto stem = sdf::Capsule(top + Vec2{0, 4}, top + Vec2{lean, -8}, 2);
      const auto leaf_a =
          sdf::Rotate(sdf::Ellipse(top + Vec2{lean + 7, -12}, {8, 4}), top + Vec2{lean + 1, -10}, -0.5f);
      const auto leaf_b =
          sdf::Rotate(sdf::Ellipse(top + Vec2{lean - 6, -11}, {6, 3.5f}), top + Vec2{lean, -9}, 0.5f);
      // Joined before inking, so the outline runs around the whole sprout and not between stem and
      // leaves.
      const auto all = sdf::Union(stem, sdf::Union(leaf_a, leaf_b));
      const RectF area = Around(top + Vec2{0, -8}, 20);
      c.Fill(area, sdf::Expand(all, kOutline), Brush::Solid(kInk));
      c.Fill(area, all, Brush::Linear(top + Vec2{0, -18}, Rgb(0x9cff6b), top, Rgb(0x3dbb4a)));
      break;
    }
    case Topper::Ears: {
      // One pass per ear; `side` mirrors the offsets, so both tips tilt outwards.
      for (float side : {-1.0f, 1.0f}) {
        // Set 8 pixels below `top` because the head curves away towards the sides.
        const Vec2 base = top + Vec2{side * 16, 8};
        const auto ear = sdf::Expand(sdf::Polygon(std::array<Vec2, 3>{base + Vec2{-9, 4}, base + Vec2{9, 4},
                                                                      base + Vec2{side * 4, -16}}),
                                     2);
        const RectF area = Around(base + Vec2{0, -4}, 18);
        c.Fill(area, sdf::Expand(ear, kOutline), Brush::Solid(kInk));
        c.Fill(area, ear, Brush::Solid(look.body));
        c.Fill(area,
               sdf::Expand(sdf::Polygon(std::array<Vec2, 3>{base + Vec2{-4, 2}, base + Vec2{4, 2},
                                                            base + Vec2{side * 2.5f, -9}}),
                           1),
               Brush::Solid(kBlush));
      }
      break;
    }
    case Topper::Crown: {
      const Vec2 b = top + Vec2{0, 2};
      const auto crown =
          sdf::Expand(sdf::Polygon(std::array<Vec2, 7>{b + Vec2{-14, 2}, b + Vec2{-15, -14}, b + Vec2{-7, -6},
                                                       b + Vec2{0, -17}, b + Vec2{7, -6}, b + Vec2{15, -14},
                                                       b + Vec2{14, 2}}),
                      1.5f);
      const RectF area = Around(b + Vec2{0, -7}, 22);
      c.Fill(area, sdf::Expand(crown, kOutline), Brush::Solid(kInk));
      c.Fill(area, crown, Brush::Linear(b + Vec2{0, -17}, kGold, b, kGoldShade));
      c.Fill(area, sdf::Circle(b + Vec2{0, -4}, 2.5f), Brush::Solid(kGem));
      break;
    }
    case Topper::Antenna: {
      // The stalk's end lies inside the ball, which is filled later and hides the join.
      const auto stalk = sdf::Capsule(top + Vec2{0, 4}, top + Vec2{lean + 4, -12}, 1.8f);
      const auto ball = sdf::Circle(top + Vec2{lean + 5, -16}, 5.5f);
      const RectF area = Around(top + Vec2{0, -8}, 20);
      c.Fill(area, sdf::Expand(sdf::Union(stalk, ball), kOutline), Brush::Solid(kInk));
      c.Fill(area, stalk, Brush::Solid(look.shade));
      c.Fill(area, ball, Brush::Radial(top + Vec2{lean + 3, -18}, 7, Rgb(0xfff7a8), kEnergy));
      break;
    }
    case Topper::Halo: {
      // Taking the absolute distance to the ellipse's edge and subtracting 2.2 turns the filled
      // ellipse into a ring about 4.4 pixels thick.
      const auto halo = [=](Vec2 p) {
        return std::fabs(sdf::Ellipse(top + Vec2{0, -10}, {15, 5})(p)) - 2.2f;
      };
      const RectF area = Around(top + Vec2{0, -10}, 22);
      c.Glow(area, halo, WithAlpha(kEnergy, 0.6f), 3);
      c.Fill(area, sdf::Expand(halo, 2), Brush::Solid(kInk));
      c.Fill(area, halo, Brush::Solid(Rgb(0xfff3a0)));
      break;
    }
  }
}

// Paints back to front: feet, topper, body, then face. The body hides the inner ends of the feet
// and topper, so moving it earlier would expose them.
Bitmap PaintRunner(const Look& look, const Pose& pose) {
  using namespace palette;
  Canvas c(kSize, kSize);
  const RectF all = c.Bounds();
  const Vec2 centre = pose.centre;
  const auto body = sdf::Ellipse(centre, pose.radii);
  // Three pixels above the body's bottom, so the feet stay tucked under it. Standing gives 57 + 28
  // - 3 = 82 and foot centres at 84; mid-hop the front foot rises to 79.
  const float foot_y = centre.y + pose.radii.y - 3;
  const auto back_foot = sdf::Ellipse({centre.x - pose.foot_spread, foot_y + 2}, {9, 6});
  const auto front_foot = sdf::Ellipse({centre.x + pose.foot_spread, foot_y + 2 - pose.foot_lift}, {9, 6});
  const auto feet = sdf::Union(back_foot, front_foot);

  // Feet behind the body, then the body, both inked.
  c.Fill(all, sdf::Expand(feet, kOutline), Brush::Solid(kInk));
  c.Fill(all, feet, Brush::Solid(look.shade));
  // The anchor follows the pose, one pixel inside the head: y = 30 standing, 36 squashed, 26
  // stretched, so the topper bobs with the bounce.
  PaintTopper(c, look, centre - Vec2{0, pose.radii.y - 1}, 3);
  PaintSticker(c, all, body, Lighter(look.body, 0.25f), look.shade, centre + Vec2{-10, -14},
               pose.radii.x * 2.1f);
  // Lighter belly and a gloss on the crown of the head.
  c.FillClipped(
      all, sdf::Ellipse(centre + Vec2{4, pose.radii.y * 0.55f}, {pose.radii.x * 0.7f, pose.radii.y * 0.5f}),
      body, Brush::Solid(WithAlpha(Lighter(look.body, 0.6f), 0.55f)), 2);
  PaintGloss(c, all, body, centre + Vec2{-12, -pose.radii.y * 0.6f}, {9, 5}, 0.55f);

  // Face looks in the direction of travel (+x).
  const float eye_y = centre.y - pose.radii.y * 0.18f;
  // Both eyes sit right of centre, and the leading one is slightly smaller, which makes the head
  // look turned.
  PaintEye(c, {centre.x + 2, eye_y}, {6.5f, 8.5f}, 4.2f, {2.2f, 0.8f});
  PaintEye(c, {centre.x + 19, eye_y}, {6, 8}, 4, {2, 0.8f});
  c.Fill(all, sdf::Ellipse({centre.x - 8, eye_y + 11}, {5, 3}), Brush::Solid(WithAlpha(kBlush, 0.7f)), 2);
  c.Fill(all, sdf::Ellipse({centre.x + 27, eye_y + 11}, {4, 3}), Brush::Solid(WithAlpha(kBlush, 0.7f)), 2);
  const Vec2 mouth{centre.x + 11, eye_y + 9};
  // A thin ring of radius 4.5 cut by a half-plane: the second distance is negative only below
  // mouth.y + 0.5, so just the lower arc remains as the smile.
  const auto smile = sdf::Intersect([=](Vec2 p) { return std::fabs(sdf::Length(p - mouth) - 4.5f) - 1.3f; },
                                    [=](Vec2 p) { return mouth.y + 0.5f - p.y; });
  c.Fill(all, smile, Brush::Solid(kInk));
  return c.ToImage();
}

}  // namespace

namespace {

// The row order defines the skin numbers. Out-of-range skins are clamped to the nearest row, and
// the reference stays valid because the table is static.
const Look& LookOf(int skin) {
  using namespace palette;
  static const Look looks[keys::kSkinCount] = {
      {kMint, kMintShade, Topper::Sprout},           {Rgb(0xb9a2ff), Rgb(0x6a4bd6), Topper::Ears},
      {Rgb(0x62cbff), Rgb(0x1f6fd1), Topper::Crown}, {Rgb(0xff93cb), Rgb(0xcc3f8c), Topper::Antenna},
      {Rgb(0xf5f2ff), Rgb(0x9f97d4), Topper::Halo},
  };
  return looks[std::clamp(skin, 0, keys::kSkinCount - 1)];
}

}  // namespace

// Clamps the frame here and the skin in LookOf, so any pair of numbers yields a picture. Each call
// paints a new bitmap.
Bitmap PaintRunnerImage(int skin, int frame) {
  return PaintRunner(LookOf(skin), kPoses[std::clamp(frame, 0, keys::kCharacterFrames - 1)]);
}

void PaintCharacters(ArtBook& book) {
  // Uses the same pair for the key and the picture, giving 5 * 3 = 15 images. Both loops stay in
  // range, so neither side's fallback comes into play.
  for (int skin = 0; skin < keys::kSkinCount; ++skin)
    for (int frame = 0; frame < keys::kCharacterFrames; ++frame)
      book.Add(keys::Character(skin, frame), PaintRunnerImage(skin, frame));
}

}  // namespace game::art
