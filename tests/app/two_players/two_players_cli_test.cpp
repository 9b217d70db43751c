// The two-player autoplay on the command line: it implies --autoplay and refuses the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "app/cli/options.h"

namespace {

app::ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "switchback");
  return app::ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(TwoPlayersCommandLine, TheModeImpliesAutoplayOnTheRealClock) {
  app::ParseResult r = Parse({"--headless", "--autoplay-mode", "two-players", "--seconds", "30"});
  ASSERT_TRUE(r.options) << r.output;
  EXPECT_TRUE(r.options->autoplay);
  EXPECT_EQ(r.options->autoplayMode, "two-players");
  EXPECT_FALSE(r.options->fast);
}

TEST(TwoPlayersCommandLine, FastIsRefusedWithAMessage) {
  app::ParseResult r = Parse({"--headless", "--fast", "--autoplay", "--autoplay-mode", "two-players"});
  EXPECT_FALSE(r.options);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.outputIsError);
  EXPECT_NE(r.output.find("real clock"), std::string::npos) << r.output;
  // The other modes keep the virtual clock.
  EXPECT_TRUE(Parse({"--headless", "--fast", "--autoplay-mode", "single"}).options);
}

}  // namespace
