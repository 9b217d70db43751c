// The two enemies: a crimson spiky ball (Enemy1) and an orange horned blob (Enemy2). Menacing brows,
// small fangs, the same ink outline as everything else.
#include "game/content/art/art_keys.h"
#include "game/content/art/generators.h"
#include "game/content/art/paint_helpers.h"

namespace game::art {
namespace {

using namespace palette;

// An eye cut flat by a brow slanting down towards the face's middle (`inward` = +1 or -1).
void PaintAngryEye(Canvas& c, Vec2 at, Vec2 radii, float inward, float pupil) {
  const Vec2 n = {inward * 0.45f, -1};  // brow line normal, pointing up-and-inward
  const float len = sdf::Length(n);
  const Vec2 nn{n.x / len, n.y / len};
  const float cut = radii.y * 0.25f;
  const auto eye =
      sdf::Intersect(sdf::Ellipse(at, radii), [=](Vec2 p) { return sdf::Dot(p - at, nn) - cut; });
  const RectF area = Around(at, radii.y + 6);
  c.Fill(area, sdf::Expand(eye, 2.5f), Brush::Solid(kInk));
  c.Fill(area, eye, Brush::Solid(kEyeWhite));
  const Vec2 pc = at + Vec2{inward * 1.5f, radii.y * 0.25f};
  c.FillClipped(area, sdf::Circle(pc, pupil), eye, Brush::Solid(kInk));
  c.Fill(area, sdf::Circle(pc + Vec2{pupil * 0.3f, -pupil * 0.35f}, pupil * 0.3f), Brush::Solid(kWhite));
  // The brow itself: a thick inked stroke along the cut.
  const Vec2 along{-nn.y, nn.x};
  const Vec2 mid = at + nn * cut;
  c.Fill(area, sdf::Capsule(mid - along * (radii.x + 2), mid + along * (radii.x + 2), 2.4f),
         Brush::Solid(kInk));
}

// A grumpy mouth with two fangs.
void PaintFangs(Canvas& c, Vec2 at, float width) {
  const auto mouth = sdf::Capsule(at - Vec2{width * 0.5f, 0}, at + Vec2{width * 0.5f, 0}, 2);
  c.Fill(Around(at, width), mouth, Brush::Solid(kInk));
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 root = at + Vec2{side * width * 0.3f, 1};
    const auto fang =
        sdf::Polygon(std::array<Vec2, 3>{root + Vec2{-3, 0}, root + Vec2{3, 0}, root + Vec2{0, 6}});
    c.Fill(Around(root, 10), sdf::Expand(fang, 1.6f), Brush::Solid(kInk));
    c.Fill(Around(root, 10), fang, Brush::Solid(kWhite));
  }
}

Bitmap PaintSpiky() {
  Canvas c(112, 112);
  const RectF all = c.Bounds();
  const Vec2 centre{56, 56};
  const auto spikes = sdf::Expand(sdf::Star(centre, 47, 30, 11, 0.12f), 2.5f);
  const auto body = sdf::Circle(centre, 31);
  PaintDropShadow(c, all, spikes, 3, 3, 0.3f);
  PaintSticker(c, all, spikes, Rgb(0xff7a8c), kCrimsonShade, centre + Vec2{-14, -16}, 60);
  // Light tips on each spike.
  c.FillClipped(all, sdf::Subtract(spikes, sdf::Circle(centre, 40)), spikes,
                Brush::Solid(WithAlpha(Rgb(0xffd0d8), 0.45f)), 1);
  c.Fill(all, sdf::Expand(body, 2), Brush::Solid(WithAlpha(kInk, 0.6f)), 2);
  c.Fill(all, body, Brush::Radial(centre + Vec2{-10, -12}, 44, Rgb(0xff6b80), kCrimson));
  PaintGloss(c, all, body, centre + Vec2{-11, -17}, {11, 6}, 0.5f);
  PaintAngryEye(c, centre + Vec2{-10, -2}, {8, 9}, 1, 4.2f);
  PaintAngryEye(c, centre + Vec2{11, -2}, {8, 9}, -1, 4.2f);
  PaintFangs(c, centre + Vec2{0, 14}, 16);
  return c.ToImage();
}

Bitmap PaintHorned() {
  Canvas c(112, 112);
  const RectF all = c.Bounds();
  const Vec2 centre{56, 62};
  // A blob: a round top melting into a wobbly skirt.
  const auto top = sdf::Ellipse(centre + Vec2{0, -4}, {34, 31});
  const auto skirt = sdf::Box(centre + Vec2{0, 16}, {33, 12}, 10);
  auto blob = sdf::SmoothUnion(top, skirt, 8);
  auto wobbly = [=](Vec2 p) {
    // Scalloped hem: three drips along the bottom.
    const float hem = std::max(0.0f, p.y - (centre.y + 18)) * 0.0f;
    float d = blob(p) + hem;
    for (float dx : {-22.0f, 0.0f, 22.0f})
      d = std::min(d, sdf::Circle(centre + Vec2{dx, 26}, 10)(p));
    return d;
  };
  // Horns: crescents curving up and outwards.
  auto horn = [=](float side) {
    const Vec2 a = centre + Vec2{side * 24, -28};
    return sdf::Subtract(sdf::Circle(a + Vec2{side * 2, -6}, 13), sdf::Circle(a + Vec2{side * -8, -12}, 13));
  };
  const auto horns = sdf::Union(horn(-1), horn(1));
  const RectF upper{0, 0, 112, 60};
  c.Fill(upper, sdf::Expand(horns, kOutline), Brush::Solid(kInk));
  c.Fill(upper, horns, Brush::Linear(centre + Vec2{0, -50}, kHorn, centre + Vec2{0, -26}, Rgb(0xd9b98f)));
  PaintDropShadow(c, all, wobbly, 3, 3, 0.3f);
  PaintSticker(c, all, wobbly, Rgb(0xffc066), kOrangeShade, centre + Vec2{-12, -20}, 62);
  // Spots on its back.
  for (auto [dx, dy, r] : {std::tuple{-20.0f, 6.0f, 4.0f}, {22.0f, 10.0f, 3.5f}, {-6.0f, 22.0f, 3.0f}})
    c.FillClipped(all, sdf::Circle(centre + Vec2{dx, dy}, r), wobbly,
                  Brush::Solid(WithAlpha(kOrangeShade, 0.55f)));
  PaintGloss(c, all, wobbly, centre + Vec2{-13, -22}, {10, 6}, 0.5f);
  PaintAngryEye(c, centre + Vec2{-11, -6}, {8.5f, 9.5f}, 1, 4.5f);
  PaintAngryEye(c, centre + Vec2{11, -6}, {8.5f, 9.5f}, -1, 4.5f);
  PaintFangs(c, centre + Vec2{0, 11}, 18);
  return c.ToImage();
}

}  // namespace

void PaintEnemies(ArtBook& book) {
  book.Add(keys::kEnemySpiky, PaintSpiky());
  book.Add(keys::kEnemyHorned, PaintHorned());
}

}  // namespace game::art
