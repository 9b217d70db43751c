#include "engine/render/gfx/slice_geometry.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(SliceNine, CornersKeepTheirSizeAndMiddleStretches) {
  std::array<SlicePiece, 9> pieces;
  const std::size_t n = SliceNine({0, 0, 30, 30}, Insets::All(10), {100, 100, 200, 90}, 1, pieces);
  ASSERT_EQ(n, 9u);
  EXPECT_EQ(pieces[0].dest, (RectF{100, 100, 10, 10}));  // top-left corner
  EXPECT_EQ(pieces[0].source, (RectF{0, 0, 10, 10}));
  EXPECT_EQ(pieces[4].dest, (RectF{110, 110, 180, 70}));  // middle
  EXPECT_EQ(pieces[4].source, (RectF{10, 10, 10, 10}));
  EXPECT_EQ(pieces[8].dest, (RectF{290, 180, 10, 10}));  // bottom-right corner
}

TEST(SliceNine, BordersShrinkWhenTheDestinationIsTooSmall) {
  std::array<SlicePiece, 9> pieces;
  const std::size_t n = SliceNine({0, 0, 30, 30}, Insets::All(10), {0, 0, 10, 40}, 1, pieces);
  // Width 10 holds two 5 px borders and no middle column.
  ASSERT_EQ(n, 6u);
  EXPECT_EQ(pieces[0].dest, (RectF{0, 0, 5, 10}));
  EXPECT_EQ(pieces[1].dest, (RectF{5, 0, 5, 10}));
}

TEST(RadialFill, AmountsCoverTheExpectedArea) {
  struct Case {
    float amount;
    std::size_t triangles;
    float area;
  };
  // A 100 x 60 box: each corner span covers a quarter of the box in two triangles.
  for (const Case& c : {Case{0, 0, 0}, Case{0.25f, 2, 1500}, Case{0.5f, 4, 3000}, Case{1, 8, 6000}}) {
    std::array<FillVertex, 24> v;
    const std::size_t n = RadialFillTriangles({0, 0, 100, 60}, {0, 0, 1, 1}, c.amount, v);
    ASSERT_EQ(n, c.triangles * 3) << c.amount;
    float area = 0;
    for (std::size_t i = 0; i < n; i += 3) {
      const Vec2 a = v[i].position, b = v[i + 1].position, d = v[i + 2].position;
      area += 0.5f * std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y));
    }
    EXPECT_NEAR(area, c.area, 0.5f) << c.amount;
  }
}

TEST(RadialFill, PartialSpanEndsOnTheRayAngle) {
  std::array<FillVertex, 24> v;
  // One eighth of a square ends exactly at the top-right corner.
  const std::size_t n = RadialFillTriangles({0, 0, 40, 40}, {0, 0, 1, 1}, 0.125f, v);
  ASSERT_EQ(n, 3u);
  EXPECT_NEAR(v[2].position.x, 40, 1e-3);
  EXPECT_NEAR(v[2].position.y, 0, 1e-3);
  EXPECT_NEAR(v[2].uv.x, 1, 1e-4);
}

}  // namespace
}  // namespace engine
