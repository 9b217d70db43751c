/*
 * Checks that a text cache hands back the same texture for a repeated label, counts hits and
 * misses, drops the stalest label when full and has no texture for empty text. Each test builds
 * its own cache on a software renderer that draws into a small in-memory surface, so no window is
 * opened. NextFrame() separates the lookups, which gives the labels different ages.
 */
#include "engine/render/gfx/text_cache.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace engine {
namespace {

class TextCacheTest : public ::testing::Test {
 protected:
  TextCacheTest()
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
  // The renderer draws into surface_, so it goes first.
  ~TextCacheTest() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

TEST_F(TextCacheTest, SameLabelIsRenderedOnce) {
  TextCache cache(renderer_, FontFiles{});
  const TextTexture first = cache.Get("1250", FontFace::Bold, 30, 0);
  ASSERT_NE(first.texture, nullptr);
  cache.NextFrame();
  const TextTexture again = cache.Get("1250", FontFace::Bold, 30, 0);
  EXPECT_EQ(again.texture, first.texture);
  // A different size or face is a different label.
  EXPECT_NE(cache.Get("1250", FontFace::Regular, 30, 0).texture, first.texture);
  EXPECT_NE(cache.Get("1250", FontFace::Bold, 31, 0).texture, first.texture);
  EXPECT_EQ(cache.Stats().hits, 1u);
  // The three misses are the first lookup, the Regular face and size 31.
  EXPECT_EQ(cache.Stats().misses, 3u);
}

TEST_F(TextCacheTest, FullCacheEvictsTheLabelUsedLongestAgo) {
  TextCache cache(renderer_, FontFiles{}, 2);
  cache.Get("a", FontFace::Regular, 20, 0);
  cache.NextFrame();
  cache.Get("b", FontFace::Regular, 20, 0);
  cache.NextFrame();
  cache.Get("a", FontFace::Regular, 20, 0);  // "a" is now the fresher one
  cache.NextFrame();
  cache.Get("c", FontFace::Regular, 20, 0);  // evicts "b"
  EXPECT_EQ(cache.Stats().entries, 2u);
  // Saved in a local because the lookups that follow change the counters themselves.
  const auto misses = cache.Stats().misses;
  cache.Get("a", FontFace::Regular, 20, 0);
  EXPECT_EQ(cache.Stats().misses, misses);
  cache.Get("b", FontFace::Regular, 20, 0);
  EXPECT_EQ(cache.Stats().misses, misses + 1);
}

TEST_F(TextCacheTest, EmptyTextHasNoTexture) {
  TextCache cache(renderer_, FontFiles{});
  EXPECT_EQ(cache.Get("", FontFace::Regular, 20, 0).texture, nullptr);
  EXPECT_EQ(cache.Measure("", FontFace::Regular, 20).x, 0);
}

}  // namespace
}  // namespace engine
