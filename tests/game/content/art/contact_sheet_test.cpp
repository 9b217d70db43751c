// Draws the generated images on sheets through the offscreen device and writes them as PNGs
// (build/<preset>/preview/, see preview_files.h) for people to judge the look: every image at its own size,
// and the round's objects twice as large.
#include "engine/render/art/art_book.h"
#include "engine/render/art/art_library.h"
#include "game/content/art/art_keys.h"
#include "game/content/art/art_tools.h"
#include "game/content/art/game_art.h"
#include "preview_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace game::art {
namespace {

// Lays the picked images out row by row, in the book's order, on a grid of square cells, each with
// its key as a label underneath. The zoom is an upper limit, not a fixed scale. The result is the
// scratch file's path, or an empty path when the device does not open or the PNG cannot be saved,
// so callers test for empty. The columns value is a divisor and must be positive.
std::filesystem::path WriteSheet(const PreviewFiles& files, const ArtBook& book,
                                 const std::function<bool(const ArtImage&)>& pick, float zoom, int cell,
                                 int columns, const char* name) {
  std::vector<const ArtImage*> images;
  for (const ArtImage& art : book.Images())
    if (pick(art)) images.push_back(&art);
  // Rounds up so that a partly filled last row still gets its height: 17 images in 8 columns give
  // (17 + 7) / 8 = 3 rows.
  const int rows = static_cast<int>((images.size() + static_cast<std::size_t>(columns) - 1) /
                                    static_cast<std::size_t>(columns));
  GraphicsOptions options;
  options.headless = true;
  options.width = cell * columns;
  options.height = cell * rows;
  auto device = GraphicsDevice::Open(options);
  if (device == nullptr) return {};
  device->BeginFrame(Rgba8::Hex(0x3a3550));
  const float fcell = static_cast<float>(cell);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ArtImage& art = *images[i];
    // The remainder picks the column and the quotient the row: with 8 columns of 140 pixels, image
    // 10 starts at x = 280, y = 140.
    const float x = static_cast<float>(static_cast<int>(i) % columns * cell);
    const float y = static_cast<float>(static_cast<int>(i) / columns * cell);
    // Checkerboard behind each cell shows transparency.
    for (int cy = 0; cy < cell - 20; cy += 10)
      for (int cx = 0; cx < cell; cx += 10)
        if (((cx + cy) / 10) % 2 == 0)
          device->FillRect({x + static_cast<float>(cx), y + static_cast<float>(cy), 10, 10},
                           Rgba8::Hex(0x47425e));
    const TextureId tex = device->CreateTexture(art.image);
    const float w = static_cast<float>(art.image.Width());
    const float h = static_cast<float>(art.image.Height());
    // The tightest of three limits wins, so one factor keeps the proportions. In a 140 cell, a 264
    // by 114 image is limited by its width: (140 - 8) / 264 = 0.5. The 26 pixels taken from the
    // height cover the 20-pixel label strip plus a small margin.
    const float scale = std::min({zoom, (fcell - 8) / w, (fcell - 26) / h});
    SpriteDraw sprite;
    sprite.texture = tex;
    // Centres the image in the part of the cell above the label strip, which is why 20 is taken
    // off the height only.
    sprite.dest = {x + (fcell - w * scale) / 2, y + (fcell - 20 - h * scale) / 2, w * scale, h * scale};
    device->Draw(sprite);
    TextStyle label;
    label.pixel_size = 11;
    device->DrawText(art.key, {x, y + fcell - 20, fcell, 18}, label);
  }
  const auto path = files.Scratch(name);
  if (!device->SavePng(path)) return {};
  files.Publish(path);
  return path;
}

TEST(ContactSheet, EveryImageLandsOnTheSheet) {
  const ArtBook book = PaintGameArt();
  const PreviewFiles files;
  const auto path = WriteSheet(
      files, book, [](const ArtImage&) { return true; }, 1, 140, 8, "art_sheet.png");
  ASSERT_FALSE(path.empty());
  const auto loaded = LoadPng(path);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->Width(), 140 * 8);
  // Repeats the rounding up of WriteSheet for 8 columns, so the column count here and in the call
  // must change together.
  EXPECT_EQ(loaded->Height(), 140 * static_cast<int>((book.Images().size() + 7) / 8));
}

TEST(ContactSheet, RoundObjectsEnlarged) {
  const ArtBook book = PaintGameArt();
  const PreviewFiles files;
  const auto path = WriteSheet(
      files, book,
      [](const ArtImage& art) {
        // The size limit and the key filter both have to pass. At this cell size a 128 by 128
        // image does not reach the 2.5 zoom: its height allows (300 - 26) / 128, about 2.14.
        return art.image.Width() <= 128 && art.image.Height() <= 128 &&
               art.key.find("_s1") == std::string::npos && art.key.find("_s2") == std::string::npos &&
               art.key.find("_s3") == std::string::npos && art.key.find("_s4") == std::string::npos;
      },
      2.5f, 300, 6, "art_sheet_zoom.png");
  ASSERT_FALSE(path.empty());
}

}  // namespace
}  // namespace game::art
