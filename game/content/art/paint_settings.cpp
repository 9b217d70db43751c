// The settings screen's images: a picture per screen-shape class (a tablet, a phone with a home
// button, a tall phone with a notch, each showing a bit of the game's sky), and the switch's
// groove and knob.
#include "game/content/art/generators.h"
#include "game/content/art/paint_helpers.h"
#include "game/content/art/settings_art_keys.h"

namespace game::art {
namespace {

using namespace palette;

// A device outline of `half` size with a screen inset by `bezel`, its screen showing the sky.
Bitmap PaintDevice(Vec2 half, float corner, float bezel, bool homeButton, bool notch) {
  const int w = static_cast<int>(half.x * 2 + 16);
  const int h = static_cast<int>(half.y * 2 + 16);
  Canvas c(w, h);
  const RectF all = c.Bounds();
  const Vec2 centre{w / 2.0f, h / 2.0f};
  const auto body = sdf::Box(centre, half, corner);
  PaintDropShadow(c, all, body, 3, 3);
  c.Fill(all, sdf::Expand(body, 3), Brush::Solid(kInk));
  c.Fill(all, body, Brush::Linear({0, 0}, Rgb(0x6d62b8), {0, static_cast<float>(h)}, Rgb(0x3b3188)));
  const float screenTop = homeButton ? bezel * 2.2f : bezel;
  const float screenBottom = homeButton ? bezel * 2.2f : bezel;
  const Vec2 screenHalf{half.x - bezel, half.y - (screenTop + screenBottom) / 2};
  const Vec2 screenCentre{centre.x, centre.y + (screenTop - screenBottom) / 2};
  const auto screen = sdf::Box(screenCentre, screenHalf, std::max(2.0f, corner - bezel));
  c.Fill(all, screen,
         Brush::Linear({0, screenCentre.y - screenHalf.y}, kSkyTop, {0, screenCentre.y + screenHalf.y},
                       kSkyBottom));
  // A few stars and the runner's mint dot, so the picture reads as this game.
  const Vec2 stars[] = {{-0.5f, -0.6f}, {0.35f, -0.3f}, {-0.2f, 0.1f}, {0.5f, 0.45f}, {-0.45f, 0.65f}};
  for (const Vec2 s : stars)
    c.Fill(all, sdf::Circle({screenCentre.x + s.x * screenHalf.x, screenCentre.y + s.y * screenHalf.y}, 1.6f),
           Brush::Solid(kStar));
  c.Fill(all, sdf::Circle({screenCentre.x + screenHalf.x * 0.1f, screenCentre.y - screenHalf.y * 0.05f}, 5),
         Brush::Solid(kMint));
  if (homeButton) {
    const Vec2 at{centre.x, centre.y + half.y - bezel * 1.1f};
    c.Fill(all, sdf::Circle(at, bezel * 0.6f), Brush::Solid(kInk));
    c.Fill(all, sdf::Circle(at, bezel * 0.45f), Brush::Solid(Rgb(0x574ca3)));
  }
  if (notch) {
    const auto cut = sdf::Box({centre.x, screenCentre.y - screenHalf.y + 3}, {half.x * 0.28f, 5}, 5);
    c.Fill(all, cut, Brush::Solid(Rgb(0x3b3188)));
  }
  return c.ToImage();
}

Bitmap PaintSwitchTrack() {
  Canvas c(100, 48);
  const RectF all = c.Bounds();
  const auto groove = sdf::Box({50, 24}, {44, 18}, 18);
  c.Fill(all, sdf::Expand(groove, 2.5f), Brush::Solid(kInk));
  c.Fill(all, groove, Brush::Linear({0, 6}, Rgb(0x120c30), {0, 42}, Rgb(0x2c235e)));
  return c.ToImage();
}

Bitmap PaintSwitchKnob() {
  Canvas c(44, 44);
  const RectF all = c.Bounds();
  const auto knob = sdf::Circle({22, 22}, 15);
  c.Fill(all, sdf::Expand(knob, 2.5f), Brush::Solid(kInk));
  c.Fill(all, knob, Brush::Linear({0, 8}, kMint, {0, 36}, kMintShade));
  c.Fill(all, sdf::Circle({17, 16}, 4), Brush::Solid(WithAlpha(kWhite, 0.6f)));
  return c.ToImage();
}

}  // namespace

void PaintSettingsArt(ArtBook& book) {
  book.Add(keys::kDeviceTablet, PaintDevice({54, 70}, 10, 8, false, false));
  book.Add(keys::kDevicePhoneClassic, PaintDevice({38, 72}, 10, 6, true, false));
  book.Add(keys::kDevicePhoneModern, PaintDevice({34, 76}, 14, 4, false, true));
  book.Add(keys::kSwitchTrack, PaintSwitchTrack());
  book.Add(keys::kSwitchKnob, PaintSwitchKnob());
}

}  // namespace game::art
