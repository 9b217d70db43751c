#include "engine/render/gfx/slice_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(SliceNine, SnappedPiecesMeetOnWholePixelsWithoutGapsOrOverlaps) {
  std::array<SlicePiece, 9> pieces;
  // A card part way through its scale-in: every edge falls between pixels.
  const std::size_t n =
      SliceNine({0, 0, 30, 30}, Insets::All(10), {100.3f, 50.6f, 180.45f, 90.7f}, 0.83f, pieces);
  ASSERT_EQ(n, 9u);
  SnapPiecesToPixels(pieces, n, 1);
  for (std::size_t i = 0; i < n; ++i) {
    const RectF& r = pieces[i].dest;
    for (float v : {r.x, r.y, r.x + r.w, r.y + r.h})
      EXPECT_FLOAT_EQ(v, std::round(v)) << "piece " << i;
  }
  // Row by row the pieces touch: each one starts where the one to its left ends.
  for (std::size_t row = 0; row < 3; ++row)
    for (std::size_t col = 1; col < 3; ++col)
      EXPECT_FLOAT_EQ(pieces[row * 3 + col].dest.x, pieces[row * 3 + col - 1].dest.Right());
  for (std::size_t col = 0; col < 3; ++col)
    for (std::size_t row = 1; row < 3; ++row)
      EXPECT_FLOAT_EQ(pieces[row * 3 + col].dest.y, pieces[(row - 1) * 3 + col].dest.Bottom());
  // At density 2 the edges land on half logical pixels.
  SliceNine({0, 0, 30, 30}, Insets::All(10), {100.3f, 50.6f, 180.45f, 90.7f}, 0.83f, pieces);
  SnapPiecesToPixels(pieces, n, 2);
  EXPECT_FLOAT_EQ(pieces[0].dest.x * 2, std::round(pieces[0].dest.x * 2));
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
