/*
 * Checks how UI rectangles resolve to screen pixels, from the canvas scale factor up to nested and
 * scaled elements. Tables of cases cover the scale factor and the anchor rules; single tests cover
 * parents, local scale and the rectangles stored by Collect(). Coordinates start at the top left
 * with y growing downwards, and layout is worked out in canvas units that the scale factor turns
 * into pixels. ScreenRect() resolves on request, so a test can change the screen size and ask the
 * same element again.
 */
#include <cmath>

#include "engine/ui/ui_renderer.h"
#include "ui_fixture.h"

namespace engine {
namespace {

using test_support::UiFixture;

// Compares within 0.001, since the scale factor comes from floating-point maths. The letter in the
// message names the side that differs.
void ExpectRect(const UiRect& actual, const UiRect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
  EXPECT_NEAR(actual.w, expected.w, 1e-3) << "w";
  EXPECT_NEAR(actual.h, expected.h, 1e-3) << "h";
}

struct ScaleCase {
  int width, height;
  float match;
  float expected;
};

class CanvasScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// The factor is the width ratio to the power 1 - match, times the height ratio to the power match.
// A 1080 x 1620 screen has the ratios 2 and 1.6875, so match 0.5 gives the root of their product,
// about 1.837. For 270 x 960 the ratios 0.5 and 1 give about 0.707, where a plain average would
// give 0.75.
TEST_P(CanvasScaleTest, BlendsWidthAndHeightRatiosInLogSpace) {
  CanvasScaler scaler;
  scaler.referenceResolution = {540, 960};
  scaler.matchWidthOrHeight = GetParam().match;
  float factor =
      scaler.ScaleFactorFor({static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)});
  EXPECT_NEAR(factor, GetParam().expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, CanvasScaleTest,
                         ::testing::Values(ScaleCase{540, 960, 0, 1}, ScaleCase{1080, 1920, 0, 2},
                                           ScaleCase{1080, 1920, 1, 2}, ScaleCase{1080, 1620, 0, 2},
                                           ScaleCase{1080, 1620, 1, 1.6875f},
                                           ScaleCase{1080, 1620, 0.5f, std::sqrt(2 * 1.6875f)},
                                           ScaleCase{270, 960, 0.5f, std::sqrt(0.5f)},
                                           ScaleCase{1080, 1620, 7, 1.6875f}));  // match is clamped

TEST(CanvasScaleTest, ConstantPixelSizeIgnoresTheScreen) {
  CanvasScaler scaler;
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler.scaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(scaler.ScaleFactorFor({100, 100}), 1.5f);
  EXPECT_FLOAT_EQ(scaler.ScaleFactorFor({4000, 100}), 1.5f);
}

class LayoutTest : public UiFixture {
 protected:
  // The base class is constructed first, so its world is ready when the canvas is made.
  LayoutTest() : canvas(MakeCanvas("Canvas")) {}

  RectTransform& Add(const std::string& name, SceneObject& parent) {
    return world.CreateObject(name, &parent.transform).AddComponent<RectTransform>();
  }
  SceneObject& canvas;
};

struct AnchorCase {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, position, size;
  UiRect at540;   // on a 540 x 960 screen (scale 1)
  UiRect at1080;  // on 1080 x 1620, matched by width (scale 2; the canvas is 540 x 810 units)
};

class AnchorLayoutTest : public LayoutTest, public ::testing::WithParamInterface<AnchorCase> {};

// The size is the span between the anchors plus sizeDelta; the pivot point lies at the pivot's
// share of that span, plus anchoredPosition. In the centred case at 540 x 960 the pivot lands on
// (280, 500), and taking off half of 100 x 50 gives (230, 475). At 1080 x 1620 the canvas is 810
// units high, so the pivot lands on (280, 425), the corner on (230, 400), and doubling gives (460,
// 800). In the stretched case a sizeDelta of (-20, -40) leaves 520 x 920.
TEST_P(AnchorLayoutTest, ResolvesToScreenPixelsAtTwoScreenSizes) {
  const AnchorCase& c = GetParam();
  RectTransform& rect = Add("Element", canvas);
  rect.anchorMin = c.anchorMin;
  rect.anchorMax = c.anchorMax;
  rect.pivot = c.pivot;
  rect.anchoredPosition = c.position;
  rect.sizeDelta = c.size;
  ExpectRect(rect.ScreenRect(), c.at540);
  Screen::SetSize(1080, 1620);
  ExpectRect(rect.ScreenRect(), c.at1080);
}

INSTANTIATE_TEST_SUITE_P(Table, AnchorLayoutTest,
                         ::testing::Values(AnchorCase{"centred, offset down-right",
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {0.5f, 0.5f},
                                                      {10, 20},
                                                      {100, 50},
                                                      {230, 475, 100, 50},
                                                      {460, 800, 200, 100}},
                                           AnchorCase{"top-left corner, pivot top-left",
                                                      {0, 0},
                                                      {0, 0},
                                                      {0, 0},
                                                      {10, 20},
                                                      {100, 50},
                                                      {10, 20, 100, 50},
                                                      {20, 40, 200, 100}},
                                           AnchorCase{"bottom-right corner, pivot bottom-right",
                                                      {1, 1},
                                                      {1, 1},
                                                      {1, 1},
                                                      {-10, -10},
                                                      {50, 50},
                                                      {480, 900, 50, 50},
                                                      {960, 1500, 100, 100}},
                                           AnchorCase{"stretched with margins",
                                                      {0, 0},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {-20, -40},
                                                      {10, 20, 520, 920},
                                                      {20, 40, 1040, 1540}},
                                           AnchorCase{"top bar stretched across",
                                                      {0, 0},
                                                      {1, 0},
                                                      {0.5f, 0},
                                                      {0, 0},
                                                      {0, 80},
                                                      {0, 0, 540, 80},
                                                      {0, 0, 1080, 160}},
                                           AnchorCase{"lower half",
                                                      {0, 0.5f},
                                                      {1, 1},
                                                      {0.5f, 0.5f},
                                                      {0, 0},
                                                      {0, 0},
                                                      {0, 480, 540, 480},
                                                      {0, 810, 1080, 810}}),
                         [](const auto& param) {
                           std::string name = param.param.what;
                           // Test names take only letters, digits and underscores, and must be
                           // unique: "centred, offset down-right" becomes
                           // centred__offset_down_right. The cast is needed because isalnum is
                           // undefined for negative char values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(LayoutTest, ChildrenLayOutInsideTheirParentsRect) {
  RectTransform& panel = Add("Panel", canvas);
  panel.anchorMin = panel.anchorMax = {0.5f, 0.5f};
  panel.sizeDelta = {400, 200};  // (70, 380) to (470, 580)
  RectTransform& close = Add("Close", panel.Object());
  // Ties the button's top-right corner to the panel's at (470, 380). The offset moves that point
  // to (465, 385), and a width of 40 puts the left edge at 425.
  close.anchorMin = close.anchorMax = close.pivot = {1, 0};
  close.anchoredPosition = {-5, 5};
  close.sizeDelta = {40, 40};
  ExpectRect(close.ScreenRect(), {425, 385, 40, 40});
  Screen::SetSize(1080, 1920);
  ExpectRect(close.ScreenRect(), {850, 770, 80, 80});
}

TEST_F(LayoutTest, LocalScaleGrowsAnElementAndItsChildrenAboutThePivot) {
  RectTransform& card = Add("Card", canvas);
  card.anchorMin = card.anchorMax = {0.5f, 0.5f};
  card.sizeDelta = {100, 100};  // (220, 430) to (320, 530)
  RectTransform& icon = Add("Icon", card.Object());
  icon.anchorMin = icon.anchorMax = icon.pivot = {0, 0};
  icon.sizeDelta = {10, 10};
  // The card grows about its centre (270, 480): half of 160 is 80, so its corner moves to (190,
  // 400). The icon is pinned to that corner and grows from 10 to 16.
  card.Object().transform.SetLocalScale({1.6f, 1.6f, 1.6f});
  ExpectRect(card.ScreenRect(), {190, 400, 160, 160});
  ExpectRect(icon.ScreenRect(), {190, 400, 16, 16});
}

TEST_F(LayoutTest, TheFramesLayoutMatchesOnDemandResolution) {
  RectTransform& a = Add("A", canvas);
  a.anchorMin = {0.1f, 0.2f};
  a.anchorMax = {0.9f, 0.4f};
  a.pivot = {0.3f, 0.7f};
  a.anchoredPosition = {5, -7};
  RectTransform& b = Add("B", a.Object());
  b.anchorMin = b.anchorMax = {0.25f, 0.75f};
  b.sizeDelta = {33, 44};
  Screen::SetSize(720, 1280);
  UiRenderer renderer;
  DrawList list;
  // Stores the rectangles that LastScreenRect() returns, so it has to run before the comparison.
  // The uneven anchors and pivots above help a difference between the two routes to show.
  renderer.Collect(world, list);
  ExpectRect(b.LastScreenRect(), b.ScreenRect());
  ExpectRect(a.LastScreenRect(), a.ScreenRect());
  // Rules out that both routes merely agree on an empty rectangle; 33 units at scale 4/3 are 44
  // pixels.
  EXPECT_GT(b.LastScreenRect().w, 0);
}

}  // namespace
}  // namespace engine
