/*
 * Draws small scenes on an offscreen device and checks single pixels of the captured frame against
 * colours worked out by hand. A typical test opens a device, uploads a texture if it needs one,
 * begins a frame, draws, and reads the pixels back. Sample points sit close to the edges under
 * test, so a shape that is shifted, stretched or clipped wrongly changes the colour found there.
 * Other tests cover opening without a display, texture ids, text caching and measuring, PNG output
 * and the event queue.
 */
#include "engine/render/gfx/graphics_device.h"

#include "engine/core/log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

// The three channels differ, so a swapped channel order cannot pass for the right colour.
constexpr Rgba8 kBackground{10, 20, 30, 255};

// Overrides the headless flag and the size but keeps the other options, such as font paths. A
// failed open is reported here and still returned as null, because a fatal ASSERT cannot be used
// in a function that returns a value.
std::unique_ptr<GraphicsDevice> OpenOffscreen(int w, int h, GraphicsOptions options = {}) {
  options.headless = true;
  options.width = w;
  options.height = h;
  auto device = GraphicsDevice::Open(options);
  EXPECT_NE(device, nullptr);
  return device;
}

// Works inside an open frame as well as after EndFrame; the tests do both.
Bitmap Capture(GraphicsDevice& device) {
  Bitmap frame;
  EXPECT_TRUE(device.ReadPixels(frame));
  return frame;
}

// A 4 x 2 texture whose left column is red, the rest blue: tells left from right.
Bitmap Asymmetric() {
  Bitmap image(4, 2, Rgba8::Hex(0x0000ff));
  image.Set(0, 0, Rgba8::Hex(0xff0000));
  image.Set(0, 1, Rgba8::Hex(0xff0000));
  return image;
}

SpriteDraw Sprite(TextureId tex, RectF dest, Rgba8 tint = colors::kWhite) {
  SpriteDraw s;
  s.texture = tex;
  s.dest = dest;
  s.tint = tint;
  return s;
}

FilledDraw Filled(TextureId tex, RectF dest, FillMethod method, float amount) {
  FilledDraw f;
  f.texture = tex;
  f.dest = dest;
  f.method = method;
  f.amount = amount;
  return f;
}

// Ignores alpha. The default tolerance of 2 absorbs rounding in the blend; the rotation test
// passes 40 to leave room for filtering.
bool SameRgb(Rgba8 a, Rgba8 b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

TEST(GraphicsDevice, OffscreenNeedsNoDisplay) {
  const char* display = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may no longer be valid once the variable is unset. It
  // is put back only if it was set to begin with.
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  auto device = OpenOffscreen(32, 48);
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->Headless());
  device->BeginFrame(kBackground);
  device->EndFrame();
  const Bitmap frame = Capture(*device);
  EXPECT_EQ(frame.Width(), 32);
  EXPECT_EQ(frame.Height(), 48);
  // The last pixel of a 32 x 48 frame, so the clear has to reach the far corner.
  EXPECT_EQ(frame.At(31, 47), kBackground);
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
}

TEST(GraphicsDevice, WindowWithoutDisplayFailsAndSuggestsHeadless) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  unsetenv("DISPLAY");
  // Pins SDL to the X11 driver, so it cannot fall back to another one that would open without
  // DISPLAY.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // Has to exist before Open, since the error is logged during that call.
  LogCapture log;
  std::string error;
  auto device = GraphicsDevice::Open(GraphicsOptions{}, &error);
  EXPECT_EQ(device, nullptr);
  EXPECT_NE(error.find("--headless"), std::string::npos) << error;
  EXPECT_TRUE(log.Contains(LogLevel::Error, "--headless"));
  unsetenv("SDL_VIDEODRIVER");
  if (display != nullptr) setenv("DISPLAY", saved.c_str(), 1);
}

TEST(GraphicsDevice, FillRectBlendsItsColourOnlyInsideTheRect) {
  auto device = OpenOffscreen(40, 40);
  device->BeginFrame(kBackground);
  // Covers x 10 to 29 and y 10 to 19. Pixel (29, 19) is therefore the last one inside and (30, 20)
  // the first one past the corner.
  device->FillRect({10, 10, 20, 10}, Rgba8{200, 100, 50, 255});
  // Alpha 128 moves each channel about half of the way to white: red goes from 10 to 10 + 245 *
  // 128 / 255, about 133, which is within the tolerance of the 132 expected below.
  device->FillRect({0, 30, 40, 10}, Rgba8{255, 255, 255, 128});
  const Bitmap frame = Capture(*device);
  EXPECT_EQ(frame.At(10, 10), (Rgba8{200, 100, 50, 255}));
  EXPECT_EQ(frame.At(29, 19), (Rgba8{200, 100, 50, 255}));
  EXPECT_EQ(frame.At(30, 20), kBackground);
  EXPECT_EQ(frame.At(9, 10), kBackground);
  // Half-transparent white over the background lands half-way.
  EXPECT_TRUE(SameRgb(frame.At(5, 35), Rgba8{132, 137, 142, 255})) << int(frame.At(5, 35).r);
}

TEST(GraphicsDevice, SpriteTintMultipliesColourAndAlpha) {
  auto device = OpenOffscreen(20, 10);
  const TextureId white = device->CreateTexture(Bitmap(2, 2, colors::kWhite));
  device->BeginFrame(colors::kBlack);
  device->Draw(Sprite(white, {0, 0, 10, 10}, Rgba8{255, 128, 0, 255}));
  // White at alpha 64 over black gives 255 * 64 / 255 = 64 in each channel.
  device->Draw(Sprite(white, {10, 0, 10, 10}, Rgba8{255, 255, 255, 64}));
  const Bitmap frame = Capture(*device);
  EXPECT_TRUE(SameRgb(frame.At(5, 5), Rgba8{255, 128, 0, 255}));
  EXPECT_TRUE(SameRgb(frame.At(15, 5), Rgba8{64, 64, 64, 255}));
}

TEST(GraphicsDevice, HorizontalFlipMirrorsTheTexture) {
  auto device = OpenOffscreen(40, 20);
  const TextureId tex = device->CreateTexture(Asymmetric());
  device->BeginFrame(colors::kBlack);
  device->Draw(Sprite(tex, {0, 0, 16, 8}));
  // Four texels across 16 pixels make each column 4 pixels wide. Red therefore covers x 0 to 3 in
  // the plain sprite and x 32 to 35 in this mirrored one, and the samples stay clear of those
  // borders.
  SpriteDraw flipped = Sprite(tex, {20, 0, 16, 8});
  flipped.flip_x = true;
  device->Draw(flipped);
  const Bitmap frame = Capture(*device);
  EXPECT_TRUE(SameRgb(frame.At(1, 4), Rgba8::Hex(0xff0000)));  // plain: red on the left
  EXPECT_TRUE(SameRgb(frame.At(14, 4), Rgba8::Hex(0x0000ff)));
  EXPECT_TRUE(SameRgb(frame.At(21, 4), Rgba8::Hex(0x0000ff)));  // mirrored: red on the right
  EXPECT_TRUE(SameRgb(frame.At(34, 4), Rgba8::Hex(0xff0000)));
}

TEST(GraphicsDevice, RotationTurnsClockwiseAboutThePivot) {
  auto device = OpenOffscreen(40, 40);
  // Texture with a red top row: after 90 degrees clockwise the red is on the right.
  Bitmap image(8, 8, Rgba8::Hex(0x0000ff));
  for (int x = 0; x < 8; ++x)
    image.Set(x, 0, Rgba8::Hex(0xff0000));
  const TextureId tex = device->CreateTexture(image);
  device->BeginFrame(colors::kBlack);
  // For red to land at x 34, the square must turn about its own middle and so cover the same 4 to
  // 36 box again. The red row is one texel of eight, 4 pixels thick, and ends up at x 32 to 35.
  SpriteDraw turned = Sprite(tex, {4, 4, 32, 32});
  turned.rotation_deg = 90;
  device->Draw(turned);
  const Bitmap frame = Capture(*device);
  EXPECT_TRUE(SameRgb(frame.At(34, 20), Rgba8::Hex(0xff0000), 40));
  EXPECT_TRUE(SameRgb(frame.At(6, 20), Rgba8::Hex(0x0000ff), 40));
}

TEST(GraphicsDevice, NineSliceKeepsCornersUnscaled) {
  auto device = OpenOffscreen(100, 60);
  // 12 x 12 texture: 4 px green corners, red edges, blue middle.
  Bitmap image(12, 12, Rgba8::Hex(0x0000ff));
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool edge_x = x < 4 || x >= 8;
      const bool edge_y = y < 4 || y >= 8;
      if (edge_x && edge_y)
        image.Set(x, y, Rgba8::Hex(0x00ff00));
      else if (edge_x || edge_y)
        image.Set(x, y, Rgba8::Hex(0xff0000));
    }
  const TextureId tex = device->CreateTexture(image);
  device->BeginFrame(colors::kBlack);
  SlicedDraw sliced;
  sliced.texture = tex;
  // The corners must stay 4 x 4 in the 100 x 60 box, so the bottom-right one starts at exactly
  // (96, 56). Plain stretching would make a corner about 33 pixels wide, and the sample at (5, 2)
  // would be green instead of red.
  sliced.border = Insets::All(4);
  sliced.dest = {0, 0, 100, 60};
  device->DrawSliced(sliced);
  const Bitmap frame = Capture(*device);
  EXPECT_TRUE(SameRgb(frame.At(3, 3), Rgba8::Hex(0x00ff00)));    // inside the 4 px corner
  EXPECT_TRUE(SameRgb(frame.At(5, 2), Rgba8::Hex(0xff0000)));    // top edge starts right after it
  EXPECT_TRUE(SameRgb(frame.At(96, 56), Rgba8::Hex(0x00ff00)));  // bottom-right corner
  EXPECT_TRUE(SameRgb(frame.At(94, 57), Rgba8::Hex(0xff0000)));
  EXPECT_TRUE(SameRgb(frame.At(50, 30), Rgba8::Hex(0x0000ff)));
}

TEST(GraphicsDevice, RadialFillAtAQuarterCoversOnlyTheTopRightQuadrant) {
  auto device = OpenOffscreen(64, 64);
  const TextureId white = device->CreateTexture(Bitmap(16, 16, colors::kWhite));
  device->BeginFrame(colors::kBlack);
  // The sweep starts at twelve o'clock and runs clockwise, so a quarter fills x 32 to 63 and y 0
  // to 31. The points (34, 28) and (60, 36) test it close to the centre and just below the edge.
  device->DrawFilled(Filled(white, {0, 0, 64, 64}, FillMethod::Radial, 0.25f));
  const Bitmap frame = Capture(*device);
  for (auto [x, y] : {std::pair{40, 10}, {60, 2}, {60, 30}, {34, 28}})
    EXPECT_EQ(frame.At(x, y), colors::kWhite) << x << "," << y;
  for (auto [x, y] : {std::pair{20, 10}, {40, 40}, {10, 50}, {60, 36}})
    EXPECT_EQ(frame.At(x, y), colors::kBlack) << x << "," << y;
}

TEST(GraphicsDevice, HorizontalFillShowsTheLeftPart) {
  auto device = OpenOffscreen(40, 10);
  const TextureId white = device->CreateTexture(Bitmap(4, 4, colors::kWhite));
  device->BeginFrame(colors::kBlack);
  // Half of 40 pixels puts the edge at x 20, and the samples lie 2 pixels to either side of it.
  device->DrawFilled(Filled(white, {0, 0, 40, 10}, FillMethod::Horizontal, 0.5f));
  const Bitmap frame = Capture(*device);
  EXPECT_EQ(frame.At(18, 5), colors::kWhite);
  EXPECT_EQ(frame.At(22, 5), colors::kBlack);
}

TEST(GraphicsDevice, ClipRectanglesNestAndRestrictDrawing) {
  auto device = OpenOffscreen(40, 40);
  device->BeginFrame(colors::kBlack);
  // If the inner clip replaced this one instead of narrowing it, the sample at (25, 10) would turn
  // white.
  device->PushClip({0, 0, 20, 40});
  device->PushClip({10, 0, 30, 20});  // intersection: x 10..20, y 0..20
  device->FillRect({0, 0, 40, 40}, colors::kWhite);
  device->PopClip();
  device->PopClip();
  device->FillRect({0, 39, 40, 1}, Rgba8::Hex(0xff0000));  // clip gone again
  const Bitmap frame = Capture(*device);
  EXPECT_EQ(frame.At(15, 10), colors::kWhite);
  EXPECT_EQ(frame.At(5, 10), colors::kBlack);
  EXPECT_EQ(frame.At(25, 10), colors::kBlack);
  EXPECT_EQ(frame.At(15, 25), colors::kBlack);
  EXPECT_EQ(frame.At(35, 39), Rgba8::Hex(0xff0000));
}

TEST(GraphicsDevice, RoundedRectLeavesItsCornersOpen) {
  auto device = OpenOffscreen(60, 40);
  device->BeginFrame(colors::kBlack);
  // The corner arc has its centre at (12, 12). Pixel (0, 0) is about 16 pixels from it, beyond the
  // radius, while (6, 6) is about 8 away and must be filled.
  device->FillRoundedRect({0, 0, 60, 40}, 12, colors::kWhite);
  const Bitmap frame = Capture(*device);
  EXPECT_EQ(frame.At(0, 0), colors::kBlack);
  EXPECT_EQ(frame.At(59, 39), colors::kBlack);
  EXPECT_EQ(frame.At(30, 1), colors::kWhite);
  EXPECT_EQ(frame.At(6, 6), colors::kWhite);
}

TEST(GraphicsDevice, DestroyedTextureIdStopsDrawing) {
  auto device = OpenOffscreen(10, 10);
  const TextureId tex = device->CreateTexture(Bitmap(2, 2, colors::kWhite));
  // Destroying before the next create frees the slot for reuse. The stale id then has the same
  // index as the green texture, and only the generation tells them apart; without that check the
  // draw below would show green.
  device->DestroyTexture(tex);
  const TextureId reused = device->CreateTexture(Bitmap(3, 3, Rgba8::Hex(0x00ff00)));
  EXPECT_FALSE(device->IsValid(tex));
  EXPECT_EQ(reused.index, tex.index);  // the slot is reused under a new generation
  device->BeginFrame(colors::kBlack);
  device->Draw(Sprite(tex, {0, 0, 10, 10}));
  EXPECT_EQ(Capture(*device).At(5, 5), colors::kBlack);
  EXPECT_EQ(device->TextureSize(reused), (Vec2{3, 3}));
}

TEST(GraphicsDevice, PngHasTheFramePixels) {
  auto device = OpenOffscreen(24, 16);
  const TextureId tex = device->CreateTexture(Asymmetric());
  device->BeginFrame(kBackground);
  // The partly transparent tint puts blended colours into the frame, and the loaded picture must
  // match them exactly, with no tolerance.
  device->Draw(Sprite(tex, {2, 2, 12, 6}, Rgba8{255, 255, 255, 180}));
  device->FillRect({16, 8, 4, 4}, Rgba8{250, 200, 10, 255});
  device->EndFrame();
  const Bitmap frame = Capture(*device);
  const test_support::TempFolder folder;
  const auto path = folder.Path() / "frame.png";
  ASSERT_TRUE(device->SavePng(path));
  const auto loaded = LoadPng(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, frame);
}

TEST(GraphicsDevice, TextDrawsInsideItsBoxAndIsCached) {
  auto device = OpenOffscreen(200, 60);
  const RectF box{20, 10, 160, 40};
  TextStyle style;
  style.face = FontFace::Bold;
  style.pixel_size = 28;
  style.color = Rgba8::Hex(0xffd84a);
  // The same text and style are drawn twice: the first frame has to render the text and the second
  // finds it cached. The counters are read after both frames and expected to be one each, so they
  // must carry on across BeginFrame.
  for (int frame = 0; frame < 2; ++frame) {
    device->BeginFrame(colors::kBlack);
    device->DrawText("Score 120", box, style);
    device->EndFrame();
  }
  const Bitmap frame = Capture(*device);
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x) {
      if (frame.At(x, y) == colors::kBlack) continue;
      (box.Contains({static_cast<float>(x), static_cast<float>(y)}) ? inside : outside) += 1;
    }
  // A loose lower bound shows that glyphs were drawn without tying the test to their exact shapes.
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
  // Copied before MeasureText runs, so measuring cannot change the counts checked here.
  const FrameStats stats = device->Stats();
  EXPECT_EQ(stats.text_misses, 1u);
  EXPECT_EQ(stats.text_hits, 1u);
  const Vec2 size = device->MeasureText("Score 120", style);
  EXPECT_GT(size.x, 60);
  EXPECT_LT(size.x, 160);
}

TEST(GraphicsDevice, TextAlignmentPlacesTheLabel) {
  auto device = OpenOffscreen(200, 40);
  // Scans column by column and returns the first x that holds a drawn pixel. An empty frame gives
  // -1, which the check on the left-aligned label catches.
  auto leftmost = [&](HAlign align) {
    device->BeginFrame(colors::kBlack);
    TextStyle style;
    style.pixel_size = 20;
    style.h_align = align;
    device->DrawText("Menu", {0, 0, 200, 40}, style);
    const Bitmap frame = Capture(*device);
    for (int x = 0; x < frame.Width(); ++x)
      for (int y = 0; y < frame.Height(); ++y)
        if (frame.At(x, y) != colors::kBlack) return x;
    return -1;
  };
  const int left = leftmost(HAlign::Left);
  const int centre = leftmost(HAlign::Center);
  const int right = leftmost(HAlign::Right);
  EXPECT_GE(left, 0);
  EXPECT_LT(left, 6);
  // Centring shifts the label by half of the free width, so a gap above 40 holds as long as "Menu"
  // is narrower than about 120 of the 200 pixels.
  EXPECT_GT(centre, left + 40);
  EXPECT_GT(right, centre + 40);
}

TEST(GraphicsDevice, MissingFontLogsAndDrawsNothing) {
  LogCapture log;
  GraphicsOptions options;
  options.regular_font = "/nonexistent/font.ttf";
  options.bold_font = "/nonexistent/bold.ttf";
  auto device = OpenOffscreen(100, 40, options);
  // Unusable fonts must not stop the device from opening; only text is lost.
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/font.ttf"));
  device->BeginFrame(colors::kBlack);
  device->DrawText("hello", {0, 0, 100, 40}, {});
  const Bitmap frame = Capture(*device);
  // ASSERT leaves the test at the first wrong pixel, instead of reporting up to 4000 of them.
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      ASSERT_EQ(frame.At(x, y), colors::kBlack);
}

TEST(GraphicsDevice, RawEventsAndQuitAreSurfaced) {
  auto device = OpenOffscreen(10, 10);
  // Pushed after the device is open, since SDL's event queue has to be running. Quit goes in
  // first, so the key press is at index 1.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_SPACE;
  SDL_PushEvent(&key);
  const WindowEvents& events = device->PollEvents();
  EXPECT_TRUE(events.quit);
  ASSERT_EQ(device->RawEvents().size(), 2u);
  EXPECT_EQ(device->RawEvents()[1].key.keysym.sym, SDLK_SPACE);
  // Events last for one poll: with nothing new queued, both the quit flag and the raw list must be
  // cleared. The reference from the first poll is read before this call, which may refill it.
  EXPECT_FALSE(device->PollEvents().quit);
  EXPECT_TRUE(device->RawEvents().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(GraphicsDevice, ScaledLogicalSizeRendersTextAtTheRealDensity) {
  GraphicsOptions options;
  options.headless = true;
  options.width = 200;
  options.height = 80;
  auto device = GraphicsDevice::Open(options);
  ASSERT_NE(device, nullptr);
  device->SetLogicalSize(100, 40);  // every logical pixel covers 2 x 2 real ones
  TextStyle style;
  style.pixel_size = 16;
  device->BeginFrame(colors::kBlack);
  device->DrawText("Hi", {0, 0, 100, 40}, style);
  Bitmap frame;
  ASSERT_TRUE(device->ReadPixels(frame));
  EXPECT_EQ(frame.Width(), 200);
  // Rendered at 32 px: glyph edges have partial coverage at single real pixels, not in 2 x 2 blocks.
  int lone_edges = 0;
  // Steps over aligned 2 x 2 blocks and counts those whose top-left pixel differs from its right
  // or lower neighbour. Text drawn at 16 pixels and simply doubled would make each block uniform
  // and leave the count at zero.
  for (int y = 0; y + 1 < frame.Height(); y += 2)
    for (int x = 0; x + 1 < frame.Width(); x += 2)
      if (frame.At(x, y) != frame.At(x + 1, y) || frame.At(x, y) != frame.At(x, y + 1)) ++lone_edges;
  EXPECT_GT(lone_edges, 10);
}

TEST(GraphicsDevice, MultiLineTextMeasuresEveryLine) {
  GraphicsOptions options;
  options.headless = true;
  options.width = 100;
  options.height = 100;
  auto device = GraphicsDevice::Open(options);
  ASSERT_NE(device, nullptr);
  TextStyle style;
  const Vec2 one = device->MeasureText("Insufficient balance,", style);
  const Vec2 two = device->MeasureText("Insufficient balance,\nYour balace: 9.5", style);
  // Height grows by one full line per newline with no extra spacing, while width is that of the
  // widest line.
  EXPECT_FLOAT_EQ(two.y, one.y * 2);
  EXPECT_FLOAT_EQ(two.x, one.x);  // the first line is the wider one
}

}  // namespace
}  // namespace engine
