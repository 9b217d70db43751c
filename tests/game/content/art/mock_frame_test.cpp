// Renders mock frames of the game through the offscreen device (build/<preset>/preview/) so the
// look can be judged as a whole: the round with its HUD, and the same round under a popup.
// This is a picture generator for people, not game code.
#include "engine/render/art/art_library.h"
#include "game/content/art/art_keys.h"
#include "game/content/art/art_tools.h"
#include "game/content/art/game_art.h"
#include "preview_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace game::art {
namespace {

// Issues each draw at once, so the order of calls is the stacking order and later pictures cover
// earlier ones. It keeps references only: the device and the library must outlive it, and its
// methods belong between BeginFrame and EndFrame.
class MockFrame {
 public:
  explicit MockFrame(GraphicsDevice& device, const ArtLibrary& art) : device_(device), art_(art) {}

  // The size is the drawn width, and the position is the middle of the picture rather than its
  // corner.
  void Sprite(std::string_view key, Vec2 centre, float size, bool flip = false, float rotation = 0,
              Rgba8 tint = colors::kWhite) {
    const ArtSprite s = art_.Get(key);
    // The height follows from the image's own proportions: a 128 by 64 image drawn at size 80
    // becomes 40 high. This divides by the image's width, so the key must lead to a sprite that is
    // not empty.
    const float h = size * s.size.y / s.size.x;
    SpriteDraw draw;
    draw.texture = s.texture;
    draw.dest = {centre.x - size / 2, centre.y - h / 2, size, h};
    draw.flip_x = flip;
    draw.rotation_deg = rotation;
    draw.tint = tint;
    device_.Draw(draw);
  }
  // Unlike Sprite, this takes the full target rectangle, corner first. The border widths come from
  // the art itself, and border_scale changes how thick they are drawn.
  void Sliced(std::string_view key, RectF dest, float border_scale = 1, Rgba8 tint = colors::kWhite) {
    const ArtSprite s = art_.Get(key);
    SlicedDraw draw;
    draw.texture = s.texture;
    draw.border = s.slice;
    draw.dest = dest;
    draw.border_scale = border_scale;
    draw.tint = tint;
    device_.DrawSliced(draw);
  }
  void Text(std::string_view text, RectF box, int size, Rgba8 color = colors::kWhite, bool bold = true,
            HAlign align = HAlign::Center) {
    TextStyle style;
    style.face = bold ? FontFace::Bold : FontFace::Regular;
    style.pixel_size = size;
    style.color = color;
    style.h_align = align;
    device_.DrawText(text, box, style);
  }
  // Repeats one image downwards, scaled to the given width, until the bottom of the screen is
  // covered.
  void Tiled(std::string_view key, float x, float scroll, float width) {
    const ArtSprite s = art_.Get(key);
    const float h = s.size.y * width / s.size.x;
    // Starts at or above the top edge so that no gap shows there. With a tile height of 200 and a
    // scroll of 310, the first copy sits at -110 and the next ones at 90 and 290. The scroll must
    // not be negative, because fmod keeps the sign and the first copy would then start below the
    // top.
    float y = -std::fmod(scroll, h);
    for (; y < static_cast<float>(device_.Height()); y += h) {
      SpriteDraw draw;
      draw.texture = s.texture;
      draw.dest = {x, y, width, h};
      device_.Draw(draw);
    }
  }
  // Shows the recharge by drawing the same back image twice: a dark tinted one in full, then an
  // untinted one filled radially up to the ready share. At 0.62, the remaining 38 percent stays
  // dark. Frame, icon and badge follow so that they lie on top.
  void Booster(std::string_view icon, Vec2 centre, float ready, int count) {
    const float size = 112;
    const RectF box{centre.x - size / 2, centre.y - size / 2, size, size};
    SpriteDraw empty;
    empty.texture = art_.Get(keys::kBoosterBack).texture;
    empty.dest = box;
    empty.tint = Rgba8{70, 60, 120, 255};
    device_.Draw(empty);
    FilledDraw fill;
    fill.texture = art_.Get(keys::kBoosterBack).texture;
    fill.dest = box;
    fill.method = FillMethod::Radial;
    fill.amount = ready;
    device_.DrawFilled(fill);
    Sprite(keys::kBoosterFrame, centre, size);
    Sprite(icon, centre, 72);
    Sprite(keys::kBadge, centre + Vec2{38, -38}, 40);
    // Room for seven characters and the terminator; snprintf cuts off a longer number instead of
    // writing past the end.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%d", count);
    // The 40-pixel box has the same middle as the badge: 18 + 20 = 38 to the right and -58 + 20 =
    // -38 upwards.
    Text(digits, {centre.x + 18, centre.y - 58, 40, 40}, 18);
  }

  // Paints from back to front: backgrounds, trail, objects, walls, HUD. Most positions are fixed
  // pixels, while the backgrounds and the right wall follow the device's width.
  void Round() {
    const float w = static_cast<float>(device_.Width());
    Tiled(keys::kBackgroundFar, 0, 310, w);
    Tiled(keys::kBackgroundNear, 0, 520, w);
    // A faint trail of the runner's zig-zag.
    for (int i = 1; i <= 9; ++i) {
      // Each dot lies 16 pixels further up and left, smaller and fainter. The first is 21 wide
      // with alpha 180, the ninth 13 wide with alpha 20. An eleventh would make the alpha
      // negative, and it would wrap round to nearly opaque in the 8-bit cast.
      const float t = static_cast<float>(i);
      Sprite(keys::kParticleDot, {262 - t * 16, 330 - t * 16}, 22 - t, false, 0,
             Rgba8{120, 255, 220, static_cast<std::uint8_t>(200 - i * 20)});
    }
    Sprite(keys::kCoin, {150, 470}, 44);
    Sprite(keys::kCoin, {190, 510}, 44);
    Sprite(keys::kCoin, {230, 550}, 44);
    Sprite(keys::kToken, {420, 420}, 46);
    Sprite(keys::kToken, {160, 800}, 46);
    Sprite(keys::kEnemySpiky, {380, 600}, 88, false, 12);
    Sprite(keys::kEnemyHorned, {118, 660}, 92);
    Sprite(keys::kEnemySpiky, {330, 880}, 88, false, -20);
    Sprite(keys::kEnemyHorned, {440, 240}, 92);
    Sprite(keys::Character(0, 2), {270, 338}, 80);
    // Two clones of the Clone booster, running the other way (mirrored, lightly tinted).
    Sprite(keys::Character(0, 1), {150, 250}, 72, true, 0, Rgba8{200, 235, 255, 255});
    Sprite(keys::Character(0, 0), {400, 500}, 72, true, 0, Rgba8{200, 235, 255, 255});
    Sprite(keys::kParticleSpark, {420, 410}, 30);
    // The walls come after the objects so that they cover anything reaching into the side strips.
    // Both use the same scroll, 372, which keeps them level with each other.
    Tiled(keys::kWallLeft, 0, 310 * 1.2f, 40);
    Tiled(keys::kWallRight, w - 40, 310 * 1.2f, 40);

    // HUD: pause, score, balances, boosters.
    Sprite(keys::kButtonRound, {82, 84}, 72);
    Sprite(keys::kIconPause, {82, 82}, 44);
    Sliced(keys::kHudPill, {190, 52, 160, 62});
    Text("1250", {190, 52, 160, 62}, 38);
    Sliced(keys::kHudPill, {382, 44, 120, 44});
    Sprite(keys::kCoin, {398, 66}, 40);
    Text("1.2k", {420, 44, 76, 44}, 22);
    Sliced(keys::kHudPill, {382, 96, 120, 44});
    Sprite(keys::kToken, {398, 118}, 40);
    Text("37", {420, 96, 76, 44}, 22);
    Sprite(keys::kIconHeart, {470, 168}, 34);
    Sprite(keys::kIconEnergy, {432, 168}, 34);
    Booster(keys::kIconClone, {110, 860}, 1.0f, 3);
    Booster(keys::kIconDestroy, {430, 860}, 0.62f, 1);
    Text("0044", {374, 794, 112, 24}, 16, Rgba8{255, 255, 255, 230});
  }

  void Popup() {
    const float w = static_cast<float>(device_.Width());
    const float h = static_cast<float>(device_.Height());
    // Has to come before the panel, or it would darken the popup as well. Alpha 170 of 255 lets
    // about a third of the round show through.
    device_.FillRect({0, 0, w, h}, Rgba8{12, 8, 36, 170});
    const RectF box{50, 250, 440, 440};
    Sliced(keys::kPopup, box);
    Text("Continue?", {box.x, box.y + 4, box.w, 52}, 30);
    Sprite(keys::kIconClose, {box.Right() - 26, box.y + 26}, 60);
    Text("Keep running for", {box.x, box.y + 80, box.w, 36}, 24, Rgba8::Hex(0x2e2370), false);
    Sprite(keys::kToken, {238, box.y + 160}, 64);
    Text("2", {270, box.y + 128, 80, 64}, 44, Rgba8::Hex(0x2e2370), true, HAlign::Left);
    // Countdown bar.
    Sliced(keys::kSliderTrack, {110, box.y + 220, 320, 24});
    // Shares the track's left edge and height; 210 of 320 pixels shows the countdown at about 66
    // percent.
    Sliced(keys::kSliderFill, {110, box.y + 220, 210, 24});
    Sliced(keys::kButton, {90, box.y + 270, 170, 86});
    // The caption box is 10 pixels shorter than the button, which puts its middle 5 pixels above
    // the button's. The pressed button's caption starts 5 pixels lower, so it sits at the exact
    // middle and looks pushed in.
    Text("Pay", {90, box.y + 270, 170, 76}, 30);
    Sliced(keys::kButtonAltPressed, {280, box.y + 270, 170, 86});
    Text("Watch ad", {280, box.y + 275, 170, 76}, 26);
    Sprite(keys::kSpinner, {270, box.Bottom() + 70}, 56, false, 30);
  }

 private:
  GraphicsDevice& device_;
  const ArtLibrary& art_;
};

// Sets no width or height, so the frame has the default size of GraphicsOptions. The fixed
// coordinates in Round and Popup, and the pixels the test reads, depend on that size.
std::unique_ptr<GraphicsDevice> OpenScreen() {
  GraphicsOptions options;
  options.headless = true;
  return GraphicsDevice::Open(options);
}

TEST(MockFrame, RoundAndPopupAreWritten) {
  auto device = OpenScreen();
  ASSERT_NE(device, nullptr);
  ArtLibrary art;
  ASSERT_TRUE(art.Build(*device, PaintGameArt()));
  MockFrame mock(*device, art);
  const PreviewFiles files;

  device->BeginFrame(colors::kBlack);
  mock.Round();
  device->EndFrame();
  ASSERT_TRUE(device->SavePng(files.Scratch("mock_round.png")));
  files.Publish(files.Scratch("mock_round.png"));
  // Keeps the pixels of the plain round before the next BeginFrame starts the picture anew; the
  // dimming check needs both versions.
  Bitmap round;
  ASSERT_TRUE(device->ReadPixels(round));

  device->BeginFrame(colors::kBlack);
  // Round takes no time or random input, so the picture under the popup is the same as before and
  // the two frames can be compared pixel by pixel.
  mock.Round();
  mock.Popup();
  device->EndFrame();
  ASSERT_TRUE(device->SavePng(files.Scratch("mock_popup.png")));
  files.Publish(files.Scratch("mock_popup.png"));
  Bitmap popup;
  ASSERT_TRUE(device->ReadPixels(popup));

  // The popup's light body covers the middle of the screen; outside it the round is dimmed.
  const Rgba8 middle = popup.At(270, 520);
  EXPECT_GT(middle.r + middle.g + middle.b, 600);
  // At x = 20 the point lies on the left wall, outside the popup, whose edge is at 50. Only the
  // dark layer can change it.
  const Rgba8 corner_before = round.At(20, 500);
  const Rgba8 corner_after = popup.At(20, 500);
  EXPECT_LT(corner_after.r + corner_after.g + corner_after.b,
            corner_before.r + corner_before.g + corner_before.b);
}

}  // namespace
}  // namespace game::art
