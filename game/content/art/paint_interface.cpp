// Interface pieces: chunky candy buttons with a lip (and their pressed look), round icon buttons,
// the booster disc and ring, panels, popups, pills, toggles, sliders, the ad backdrop and the logo.
// Sliced images keep their corners and lips inside the insets given with them.
#include "game/content/art/art_keys.h"
#include "game/content/art/generators.h"
#include "game/content/art/paint_helpers.h"

namespace game::art {
namespace {

using namespace palette;

// Paints the interface pieces as bitmaps and files them in the art book, with stretch insets for
// those that are sliced. Most painters stack layers from back to front: a shadow, an ink shape
// grown past the edge, the body colour, then a clipped white gloss. Later layers hide the middle
// of earlier ones, so the order of the calls makes the outlines and rims. Paired looks, such as up
// and pressed or on and off, come from one painter with a flag, so their outer shapes match.
// PaintInterface runs all the painters, and a sliced image's insets must be revised when its
// corners or margins change.
struct ButtonColours {
  ColorF face;
  ColorF shade;
  ColorF lip;
};

constexpr float kLip = 8;    // depth of the button's lower edge when up
constexpr float kPress = 5;  // how far the face sinks when pressed

Bitmap PaintButton(ButtonColours colours, bool pressed) {
  Canvas c(96, 96);
  const RectF all = c.Bounds();
  // Pressing moves the face, its gradient and its gloss down by the same amount, while the base
  // stays put. The button therefore keeps its outer shape when the two images are swapped.
  const float sink = pressed ? kPress : 0;
  const auto base = sdf::Box({48, 50}, {44, 42}, 24);  // face plus lip, y 8..92
  const auto face = sdf::Box({48, 46 + sink}, {44, 38 - sink * 0.0f}, 24);
  // The face spans y 8 to 84 when up and 13 to 89 when pressed, against a base that ends at 92. So
  // 8 px of lip show when up and 3 when pressed. The intersection keeps the moved face within the
  // base's rounded corners.
  const auto face_clip = sdf::Intersect(face, base);
  PaintDropShadow(c, all, base, pressed ? 1.0f : 3.0f, 2, 0.35f);
  c.Fill(all, sdf::Expand(base, kOutline), Brush::Solid(kInk));
  // The lip colour fills the whole base, and the face painted next leaves only its edge visible.
  c.Fill(all, base, Brush::Solid(colours.lip));
  // A pressed face starts from the colour that ends the raised one and darkens from there, so it
  // looks shaded as well as lower.
  const ColorF top = pressed ? colours.shade : Lighter(colours.face, 0.2f);
  c.Fill(all, face_clip,
         Brush::Linear({0, 10 + sink}, top, {0, 84 + sink},
                       pressed ? Darker(colours.shade, 0.1f) : colours.shade));
  // Gloss strip along the top of the face.
  c.FillClipped(all, sdf::Box({48, 22 + sink}, {36, 9}, 9), face_clip,
                Brush::Solid(WithAlpha(kWhite, pressed ? 0.18f : 0.35f)), 2);
  return c.ToImage();
}

// The 36 covers the lower corners of a raised face, which begin at y 60, 36 px from the bottom of
// the canvas. The base's corners end 28 px from the side edges, within the 30.
constexpr Insets kButtonSlice{30, 30, 30, 36};

// Works like PaintButton but with circles and fixed violet colours. Its images are registered
// without insets.
Bitmap PaintRoundButton(bool pressed) {
  Canvas c(96, 96);
  const RectF all = c.Bounds();
  const float sink = pressed ? kPress : 0;
  const auto base = sdf::Circle({48, 50}, 42);
  // The raised face reaches up to y 4 while the base starts at y 8, so without this intersection
  // it would stick out over the top of the outline.
  const auto face = sdf::Intersect(sdf::Circle({48, 45 + sink}, 41), base);
  PaintDropShadow(c, all, base, pressed ? 1.0f : 3.0f, 2, 0.35f);
  c.Fill(all, sdf::Expand(base, kOutline), Brush::Solid(kInk));
  c.Fill(all, base, Brush::Solid(Rgb(0x3b2a8c)));
  c.Fill(all, face,
         Brush::Linear({0, 6 + sink}, pressed ? Rgb(0x6a52e0) : Rgb(0x8a74ff), {0, 88}, Rgb(0x5a3fd0)));
  c.FillClipped(all, sdf::Ellipse({48, 24 + sink}, {26, 10}), face,
                Brush::Solid(WithAlpha(kWhite, pressed ? 0.15f : 0.3f)), 2);
  return c.ToImage();
}

// There is no outline or shadow here because PaintBoosterFrame draws them. Both use a 128 px
// canvas and the centre (64, 64), so they line up when stacked.
Bitmap PaintBoosterBack() {
  Canvas c(128, 128);
  const auto disc = sdf::Circle({64, 64}, 54);
  // The gradient's centre sits up and to the left, which suggests light from there. The farthest
  // point of the disc is about 78 px away, so a radius of 80 covers all of it.
  c.Fill(c.Bounds(), disc, Brush::Radial({50, 44}, 80, Rgb(0xffe27a), kButtonShade));
  c.FillClipped(c.Bounds(), sdf::Ellipse({64, 34}, {38, 16}), disc, Brush::Solid(WithAlpha(kWhite, 0.3f)), 3);
  return c.ToImage();
}

Bitmap PaintBoosterFrame() {
  Canvas c(128, 128);
  const RectF all = c.Bounds();
  // The ring covers distances 52 to 62 from the centre. The disc behind has radius 54, so the two
  // overlap by 2 px and no gap shows between them.
  const auto ring = [](Vec2 p) { return std::fabs(sdf::Length(p - Vec2{64, 64}) - 57) - 5; };
  PaintDropShadow(c, all, ring, 3, 3, 0.35f);
  c.Fill(all, sdf::Expand(ring, kOutline), Brush::Solid(kInk));
  c.Fill(all, ring, Brush::Linear({0, 4}, Rgb(0xf3eeff), {0, 124}, Rgb(0xa99cf0)));
  return c.ToImage();
}

Bitmap PaintCounterBadge() {
  Canvas c(40, 40);
  const auto disc = sdf::Circle({20, 20}, 15);
  // The white disc is 2.5 px larger than the red one that follows and remains as its rim.
  c.Fill(c.Bounds(), sdf::Expand(disc, 2.5f), Brush::Solid(kWhite));
  c.Fill(c.Bounds(), disc, Brush::Linear({0, 5}, Rgb(0xff7d93), {0, 35}, kFailureShade));
  return c.ToImage();
}

Bitmap PaintPanel() {
  Canvas c(128, 128);
  const RectF all = c.Bounds();
  const auto box = sdf::Box({64, 64}, {58, 58}, 26);
  PaintDropShadow(c, all, box, 4, 4, 0.45f);
  c.Fill(all, sdf::Expand(box, kOutline), Brush::Solid(kInk));
  c.Fill(all, box, Brush::Solid(kPanelEdge));
  // A negative amount shrinks the shape, so 4 px of the edge colour stay visible all round. The
  // inner area then spans 10 to 118, the same range as its gradient.
  const auto inner = sdf::Expand(box, -4);
  c.Fill(all, inner, Brush::Linear({0, 10}, kPanel, {0, 118}, kPanelDeep));
  c.FillClipped(all, sdf::Box({64, 14}, {50, 6}, 6), inner, Brush::Solid(WithAlpha(kWhite, 0.08f)), 2);
  return c.ToImage();
}
// The rounded corners end 32 px from the canvas edge (6 of margin plus 26 of radius), inside the
// 40 px that do not stretch.
constexpr Insets kPanelSlice = Insets::All(40);

Bitmap PaintPopup() {
  Canvas c(160, 160);
  const RectF all = c.Bounds();
  const auto box = sdf::Box({80, 80}, {72, 72}, 30);
  PaintDropShadow(c, all, box, 5, 5, 0.5f);
  c.Fill(all, sdf::Expand(box, kOutline + 1), Brush::Solid(kInk));
  // The gradient starts at y 60, below the header, so the colour change falls in the visible body.
  c.Fill(all, box, Brush::Linear({0, 60}, kPopup, {0, 152}, kPopupShade));
  // Header band inside the top slice: it stretches sideways only.
  const auto band = sdf::Intersect(box, [](Vec2 p) { return p.y - 46; });
  c.Fill(all, band, Brush::Linear({0, 8}, Rgb(0xff8fd8), {0, 46}, Rgb(0xc05cff)));
  c.FillClipped(all, sdf::Box({80, 16}, {60, 5}, 5), band, Brush::Solid(WithAlpha(kWhite, 0.3f)), 2);
  // A thin translucent line from y 45.5 to 48.5 covers the seam between the header and the body.
  c.Fill(all, sdf::Box({80, 47}, {72, 1.5f}), Brush::Solid(WithAlpha(kInk, 0.25f)));
  return c.ToImage();
}
// The header and its line end at 48.5, inside the top 56 px, so they keep their height when the
// popup grows taller.
constexpr Insets kPopupSlice{56, 56, 56, 48};

Bitmap PaintPill() {
  Canvas c(96, 48);
  const RectF all = c.Bounds();
  // The corner radius equals the half height of 19, which makes the ends full half circles.
  const auto pill = sdf::Box({48, 24}, {44, 19}, 19);
  // The pill above is translucent, so this white layer is more than a rim: it also lightens the
  // pill a little from below.
  c.Fill(all, sdf::Expand(pill, 2), Brush::Solid(WithAlpha(kWhite, 0.35f)));
  c.Fill(all, pill, Brush::Linear({0, 5}, WithAlpha(kInk, 0.65f), {0, 43}, WithAlpha(kInk, 0.85f)));
  return c.ToImage();
}
constexpr Insets kPillSlice = Insets::All(22);

Bitmap PaintToggle(bool on) {
  Canvas c(96, 48);
  const RectF all = c.Bounds();
  const auto track = sdf::Box({48, 24}, {42, 18}, 18);
  c.Fill(all, sdf::Expand(track, kOutline), Brush::Solid(kInk));
  c.Fill(all, track,
         Brush::Linear({0, 6}, on ? kButtonAltShade : Rgb(0x4a4170), {0, 42}, on ? kMint : Rgb(0x6b6394)));
  // The knob sits 18 px to either side of the middle at 48. All else but the track's colours is
  // the same in both images, so swapping them moves only the knob.
  const Vec2 knob{on ? 66.0f : 30.0f, 24};
  const auto k = sdf::Circle(knob, 14);
  c.Fill(all, sdf::Expand(k, 2.5f), Brush::Solid(kInk));
  c.Fill(all, k, Brush::Linear({0, 10}, kWhite, {0, 38}, Rgb(0xd8d0f5)));
  return c.ToImage();
}

// Track and fill share one outline, so a fill laid over the track at the same size matches its
// edges. Only the colours and the gloss differ.
Bitmap PaintSliderBar(bool fill) {
  Canvas c(64, 24);
  const RectF all = c.Bounds();
  const auto bar = sdf::Box({32, 12}, {28, 8}, 8);
  c.Fill(all, sdf::Expand(bar, 2.5f), Brush::Solid(kInk));
  if (fill) {
    c.Fill(all, bar, Brush::Linear({0, 4}, Rgb(0xffe27a), {0, 20}, kButtonShade));
    c.FillClipped(all, sdf::Box({32, 7}, {24, 2}, 2), bar, Brush::Solid(WithAlpha(kWhite, 0.4f)));
  } else {
    c.Fill(all, bar, Brush::Linear({0, 4}, Rgb(0x120c30), {0, 20}, Rgb(0x2c235e)));
  }
  return c.ToImage();
}

Bitmap PaintSliderKnob() {
  Canvas c(48, 48);
  const RectF all = c.Bounds();
  const auto knob = sdf::Circle({24, 24}, 16);
  PaintDropShadow(c, all, knob, 2, 2);
  PaintSticker(c, all, knob, kWhite, Rgb(0xc9bff0), {19, 17}, 30);
  return c.ToImage();
}

Bitmap PaintAdOverlay() {
  Canvas c(270, 480);
  const RectF all = c.Bounds();
  // The constant -10 counts every point as well inside the shape, so the gradient covers the whole
  // canvas with no edge to soften.
  c.Fill(
      all, [](Vec2) { return -10.0f; }, Brush::Radial({135, 200}, 330, Rgb(0x2a1f5c), Rgb(0x07051a)));
  // Each stripe leans 300 px to the right on its way down, so the first ones must start far to the
  // left: the one for -8 starts at x -288 and reaches the bottom edge near x 6. Starting at 0
  // would leave the lower left corner bare.
  for (int i = -8; i < 16; ++i) {
    const float x = static_cast<float>(i) * 36;
    c.Fill(all, sdf::Capsule({x, -10}, {x + 300, 490}, 7), Brush::Solid(WithAlpha(kWhite, 0.025f)));
  }
  return c.ToImage();
}

Bitmap PaintLogo() {
  Canvas c(256, 256);
  const RectF all = c.Bounds();
  const auto tile = sdf::Box({128, 128}, {116, 116}, 56);
  PaintDropShadow(c, all, tile, 5, 5, 0.45f);
  c.Fill(all, sdf::Expand(tile, 4), Brush::Solid(kInk));
  c.Fill(all, tile, Brush::Linear({0, 12}, kSkyMiddle, {0, 244}, kSkyBottom));
  // The pink haze fades to zero opacity at radius 80, the same as the circle's, so it has no
  // visible rim. The tile clips the part beyond its corner.
  c.FillClipped(all, sdf::Circle({80, 70}, 80), tile,
                Brush::Radial({80, 70}, 80, WithAlpha(kNebulaPink, 0.35f), WithAlpha(kNebulaPink, 0)));
  for (auto [x, y, r] :
       {std::tuple{60.0f, 52.0f, 5.0f}, {196.0f, 70.0f, 4.0f}, {176.0f, 200.0f, 3.0f}, {46.0f, 170.0f, 3.5f}})
    c.Fill(all, sdf::Star({x, y}, r * 1.8f, r * 0.35f, 4), Brush::Solid(WithAlpha(kStar, 0.9f)));
  // The zig-zag path of a run, dotted in gold, ending at the runner.
  const Vec2 path[4] = {{70, 36}, {186, 96}, {78, 150}, {150, 186}};
  for (int seg = 0; seg < 3; ++seg) {
    const Vec2 a = path[seg];
    const Vec2 b = path[seg + 1];
    for (int i = 0; i < 7; ++i) {
      // The fraction runs from 0 to 6/7 and stops short of b, because the next segment begins
      // there. Two translucent dots on one corner would look denser than the others.
      const Vec2 at = a + (b - a) * (static_cast<float>(i) / 7);
      c.Fill(Around(at, 8), sdf::Circle(at, 4.5f), Brush::Solid(WithAlpha(kGold, 0.9f)));
    }
  }
  // The runner goes on last so that it covers the end of the dotted path.
  const Bitmap runner = PaintRunnerImage(0, 2);
  c.Blit(runner, {116, 126}, 1.15f);
  return c.ToImage();
}

}  // namespace

void PaintInterface(ArtBook& book) {
  // Both colour sets go through the same painter, which is why four button images can share one
  // set of insets.
  const ButtonColours warm{kButton, kButtonShade, kButtonLip};
  const ButtonColours mint{kButtonAlt, kButtonAltShade, kButtonAltLip};
  book.Add(keys::kButton, PaintButton(warm, false), kButtonSlice);
  book.Add(keys::kButtonPressed, PaintButton(warm, true), kButtonSlice);
  book.Add(keys::kButtonAlt, PaintButton(mint, false), kButtonSlice);
  book.Add(keys::kButtonAltPressed, PaintButton(mint, true), kButtonSlice);
  book.Add(keys::kButtonRound, PaintRoundButton(false));
  book.Add(keys::kButtonRoundPressed, PaintRoundButton(true));
  book.Add(keys::kBoosterBack, PaintBoosterBack());
  book.Add(keys::kBoosterFrame, PaintBoosterFrame());
  book.Add(keys::kBadge, PaintCounterBadge());
  book.Add(keys::kPanel, PaintPanel(), kPanelSlice);
  book.Add(keys::kPopup, PaintPopup(), kPopupSlice);
  book.Add(keys::kHudPill, PaintPill(), kPillSlice);
  book.Add(keys::kToggleOn, PaintToggle(true));
  book.Add(keys::kToggleOff, PaintToggle(false));
  // The bar's round ends reach x 12 (4 of margin plus 8 of radius), so the side insets stop where
  // the straight part begins.
  book.Add(keys::kSliderTrack, PaintSliderBar(false), Insets{12, 10, 12, 10});
  book.Add(keys::kSliderFill, PaintSliderBar(true), Insets{12, 10, 12, 10});
  book.Add(keys::kSliderKnob, PaintSliderKnob());
  book.Add(keys::kAdOverlay, PaintAdOverlay());
  book.Add(keys::kLogo, PaintLogo());
}

}  // namespace game::art
