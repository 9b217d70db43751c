/*
 * Checks the painted game art against its list of declared keys, then the library that turns it
 * into textures. The art tests share one painted book and inspect its pixels, sizes and slice
 * insets directly. The library test paints its own copy, uploads it to a headless graphics device
 * and looks sprites up by key.
 */
#include "engine/render/art/art_library.h"
#include "game/content/art/art_keys.h"
#include "game/content/art/art_tools.h"
#include "game/content/art/game_art.h"

#include "engine/core/log.h"
#include "engine/render/art/art_book.h"

#include <gtest/gtest.h>

#include <set>

namespace game::art {
namespace {

const ArtBook& Book() {
  // Painted on first use and then shared by the tests, so the cost is paid once; it is const
  // because they all rely on the same pixels.
  static const ArtBook book = PaintGameArt();
  return book;
}

TEST(ArtBook, EveryKeyIsPaintedAtItsDeclaredSizeAndIsVisible) {
  std::set<std::string_view> declared;
  for (const keys::KeySize& entry : keys::All()) {
    declared.insert(entry.key);
    const ArtImage* art = Book().Find(entry.key);
    ASSERT_NE(art, nullptr) << entry.key;
    EXPECT_EQ(art->image.Width(), entry.width) << entry.key;
    EXPECT_EQ(art->image.Height(), entry.height) << entry.key;
    // Counts pixels with alpha above 24, so faint haze does not pass as painted. A 64 x 64 image
    // has 4096 pixels and needs more than 102.
    int painted = 0;
    for (int y = 0; y < art->image.Height(); ++y)
      for (int x = 0; x < art->image.Width(); ++x)
        painted += art->image.At(x, y).a > 24 ? 1 : 0;
    // At least a fortieth of the image is visibly painted (sparks and the near layer are the thinnest).
    EXPECT_GT(painted, art->image.Width() * art->image.Height() / 40) << entry.key;
  }
  // Nothing is painted that has no key, and no key appears twice.
  EXPECT_EQ(declared.size(), keys::All().size());
  // Every key was found above, so equal counts leave no room for an extra image.
  EXPECT_EQ(Book().Images().size(), keys::All().size());
}

TEST(ArtBook, SlicedImagesHaveInsetsThatFit) {
  int sliced = 0;
  for (const ArtImage& art : Book().Images()) {
    if (art.slice.Empty()) continue;
    ++sliced;
    // Strictly less, so a stretchable middle at least remains between the fixed borders.
    EXPECT_LT(art.slice.left + art.slice.right, static_cast<float>(art.image.Width())) << art.key;
    EXPECT_LT(art.slice.top + art.slice.bottom, static_cast<float>(art.image.Height())) << art.key;
  }
  // Buttons (4), panel, popup, pill, two slider bars.
  EXPECT_EQ(sliced, 9);
  EXPECT_FALSE(Book().Find(keys::kPanel)->slice.Empty());
  EXPECT_TRUE(Book().Find(keys::kCoin)->slice.Empty());
}

TEST(ArtBook, GenerationIsDeterministic) {
  const ArtBook again = PaintGameArt();
  // Guards the indexed loop below, which also requires the images to come out in the same order.
  ASSERT_EQ(again.Images().size(), Book().Images().size());
  for (std::size_t i = 0; i < again.Images().size(); ++i) {
    EXPECT_EQ(again.Images()[i].key, Book().Images()[i].key);
    EXPECT_TRUE(again.Images()[i].image == Book().Images()[i].image) << again.Images()[i].key;
  }
}

TEST(ArtBook, BackgroundsTileVertically) {
  for (std::string_view key : {keys::kBackgroundFar, keys::kBackgroundNear, keys::kWallLeft}) {
    const Bitmap& image = Book().Find(key)->image;
    // The last row must continue into the first: compare their difference with a typical
    // difference between neighbouring rows inside the image.
    auto row_difference = [&](int a, int b) {
      // Sums the absolute differences of all four channels along two rows.
      long total = 0;
      for (int x = 0; x < image.Width(); ++x) {
        const Rgba8 p = image.At(x, a);
        const Rgba8 q = image.At(x, b);
        total += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) + std::abs(p.a - q.a);
      }
      return total;
    };
    long inside = 0;
    for (int y = 1; y < image.Height(); ++y)
      inside += row_difference(y - 1, y);
    // An image of H rows has H - 1 neighbouring pairs, hence the divisor.
    const long typical = inside / (image.Height() - 1);
    // The seam may differ by three times the typical step plus 4 per pixel; the second part leaves
    // some room in nearly flat images, where the typical step is close to 0. With width 100 and
    // typical 500 the limit is 1900.
    EXPECT_LE(row_difference(image.Height() - 1, 0), typical * 3 + image.Width() * 4) << key;
  }
}

TEST(ArtLibrary, HandsOutTexturesByKey) {
  GraphicsOptions options;
  options.headless = true;
  options.width = 64;
  options.height = 64;
  auto device = GraphicsDevice::Open(options);
  ASSERT_NE(device, nullptr);
  // Declared after the device, so it is destroyed before it.
  ArtLibrary library;
  ASSERT_TRUE(library.Build(*device, PaintGameArt()));
  EXPECT_EQ(library.Size(), keys::All().size());
  const ArtSprite coin = library.Get(keys::kCoin);
  ASSERT_FALSE(coin.IsNull());
  EXPECT_TRUE(device->IsValid(coin.texture));
  EXPECT_EQ(coin.size, (Vec2{64, 64}));
  EXPECT_EQ(library.Get(keys::kPopup).slice, (Insets{56, 56, 56, 48}));
  EXPECT_EQ(library.Get(keys::Character(3, 1)).size, (Vec2{96, 96}));

  LogCapture log;
  EXPECT_TRUE(library.Get("no_such_image").IsNull());
  EXPECT_TRUE(library.Get("no_such_image").IsNull());
  int warnings = 0;
  for (const LogLine& line : log.Lines())
    warnings += line.text.find("no_such_image") != std::string::npos ? 1 : 0;
  // Both lookups return a null sprite, but a missing key is logged only the first time.
  EXPECT_EQ(warnings, 1);
}

TEST(ArtKeys, CharacterKeysAreDistinctAndClamped) {
  std::set<std::string_view> seen;
  for (int skin = 0; skin < keys::kSkinCount; ++skin)
    for (int frame = 0; frame < keys::kCharacterFrames; ++frame)
      seen.insert(keys::Character(skin, frame));
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(keys::kSkinCount * keys::kCharacterFrames));
  // A skin past the end falls back to skin 0, not to the last one, and a negative frame becomes
  // frame 0.
  EXPECT_EQ(keys::Character(99, -1), keys::Character(0, 0));
}

}  // namespace
}  // namespace game::art
