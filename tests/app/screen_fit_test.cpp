// Fitting the logical screen to the window's shape, and the --window-size flag.
#include "app/presentation/screen_fit.h"

#include <gtest/gtest.h>

#include "app/cli/options.h"

namespace app {
namespace {

// Pins how a window's pixel size becomes the logical size, with 540x960 as the smallest area that
// must stay in view.
TEST(ScreenFit, PortraitShapesAreFittedAndLandscapeIsLetterboxed) {
  struct Case {
    PixelSize window;
    PixelSize logical;
  };
  // The scale is the smaller of width/540 and height/960, and the other side grows to fill the
  // window. For 1080x1620 that is min(2, 1.6875), so 1080/1.6875 gives 640 wide at 960 high. For
  // 1125x2436, 2436/2.0833 is 1169.28, which becomes 1169. A 0x0 window gets the reference size.
  const Case cases[] = {
      {{540, 960}, {540, 960}},                               // the reference
      {{1080, 1920}, {540, 960}},                             // 9:16
      {{1080, 1620}, {640, 960}},                             // 2:3: room at the sides
      {{1080, 2340}, {540, 1170}},                            // 9:19.5: room above and below
      {{1125, 2436}, {540, 1169}}, {{900, 900}, {960, 960}},  // square
      {{1920, 1080}, {540, 960}},                             // landscape: upright between bars
      {{0, 0}, {540, 960}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LogicalSizeFor(c.window), c.logical) << c.window.width << "x" << c.window.height;
}

TEST(ScreenFit, WindowSizesAreWidthByHeightWithinBounds) {
  EXPECT_EQ(ParseWindowSize("1080x2340"), (PixelSize{1080, 2340}));
  EXPECT_EQ(ParseWindowSize("100x10000"), (PixelSize{100, 10000}));
  // The limits 100 and 10000 are themselves accepted, so 99 and 10001 miss by one. Capitals,
  // spaces, signs and trailing text are refused too.
  for (const char* bad : {"", "1080", "1080x", "x1920", "99x500", "500x10001", "1080X1920", "10 80x1920",
                          "-100x500", "1080x1920x2"})
    EXPECT_FALSE(ParseWindowSize(bad)) << bad;
}

TEST(ScreenFit, TheWindowSizeFlagIsReadAndCheckedOnTheCommandLine) {
  const char* good[] = {"switchback", "--headless", "--window-size", "1080x1620"};
  const ParseResult parsed = ParseCommandLine(4, good);
  ASSERT_TRUE(parsed.options);
  EXPECT_EQ(parsed.options->windowSize, (std::pair{1080, 1620}));
  // One bad value refuses the whole line: options stays empty, and the message has to show the
  // expected form.
  const char* bad[] = {"switchback", "--window-size", "big"};
  const ParseResult refused = ParseCommandLine(3, bad);
  EXPECT_FALSE(refused.options);
  EXPECT_NE(refused.exitCode, 0);
  EXPECT_TRUE(refused.outputIsError);
  EXPECT_NE(refused.output.find("WxH"), std::string::npos);
}

}  // namespace
}  // namespace app
