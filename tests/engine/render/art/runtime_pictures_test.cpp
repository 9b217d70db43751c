// Pictures added at run time: their sprite info at once, their texture with the next upload.
#include "engine/render/art/runtime_pictures.h"

#include <gtest/gtest.h>

#include "engine/render/art/art_library.h"
#include "engine/render/scene/sprite_catalog.h"

namespace engine::art {
namespace {

TEST(RuntimePictures, RegistersTheSpriteAtOnceAndHandsThePictureOverOnce) {
  // The pictures are held in static state, so leftovers from another test are cleared first.
  RuntimePictures::Clear();
  RuntimePictures::Add("picture_a", Bitmap(30, 20), 10);
  RuntimePictures::Add("picture_b", Bitmap(4, 4));
  RuntimePictures::Add("picture_a", Bitmap(50, 40), 10);  // replaces the waiting one
  const SpriteInfo* info = Sprites::Find("picture_a");
  ASSERT_NE(info, nullptr);
  // The last argument of Add is pixels per world unit: 50 x 40 pixels at 10 give 5 x 4. The first
  // picture would have given 3 x 2, so the info follows the replacement.
  EXPECT_EQ(info->WorldSize(), (Vec2{5, 4}));
  EXPECT_TRUE(RuntimePictures::Has("picture_b"));
  std::vector<ArtImage> pending = RuntimePictures::TakePending();
  ASSERT_EQ(pending.size(), 2u);
  // Replacing picture_a also moved it behind picture_b in the waiting list.
  EXPECT_EQ(pending[0].key, "picture_b");
  EXPECT_EQ(pending[1].image.Width(), 50);
  // Taking the pictures empties the waiting list, yet their names stay known until Clear.
  EXPECT_TRUE(RuntimePictures::TakePending().empty());
  EXPECT_TRUE(RuntimePictures::Has("picture_a"));
  RuntimePictures::Clear();
  EXPECT_FALSE(RuntimePictures::Has("picture_a"));
}

TEST(RuntimePictures, TheLibraryTakesOneMoreImageAndReplacesItByKey) {
  GraphicsOptions options;
  options.headless = true;
  options.width = 64;
  options.height = 64;
  auto device = GraphicsDevice::Open(options);
  ASSERT_NE(device, nullptr);
  ArtBook book;
  book.Add("built", Bitmap(2, 2));
  ArtLibrary library;
  ASSERT_TRUE(library.Build(*device, book));
  EXPECT_TRUE(library.Get("arrived").IsNull());
  ASSERT_TRUE(library.Add(*device, {"arrived", Bitmap(8, 6), {}}));
  EXPECT_EQ(library.Get("arrived").size, (Vec2{8, 6}));
  ASSERT_TRUE(library.Add(*device, {"arrived", Bitmap(3, 3), {}}));
  EXPECT_EQ(library.Get("arrived").size, (Vec2{3, 3}));
  // The two are "built" and "arrived"; the second Add under the same key must not count as a
  // third.
  EXPECT_EQ(library.Size(), 2u);
  EXPECT_FALSE(library.Get("built").IsNull());
}

}  // namespace
}  // namespace engine::art
