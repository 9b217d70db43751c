// --autoplay-mode: its three modes, its default, and that it turns the built-in player on.
#include <gtest/gtest.h>

#include <vector>

#include "app/cli/autoplay_mode.h"
#include "app/cli/options.h"

namespace app {
namespace {

// Puts a program name in front, because ParseCommandLine takes arguments laid out like main's
// argv; the by-value vector leaves the caller's list unchanged.
ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "switchback");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// Matching is case-sensitive: "Store" and the empty string both give nullopt rather than a default
// mode.
TEST(AutoplayMode, ParsesTheThreeModesAndNothingElse) {
  EXPECT_EQ(ParseAutoplayMode("single"), AutoplayMode::Single);
  EXPECT_EQ(ParseAutoplayMode("store"), AutoplayMode::Store);
  EXPECT_EQ(ParseAutoplayMode("two-players"), AutoplayMode::TwoPlayers);
  EXPECT_EQ(ParseAutoplayMode("Store"), std::nullopt);
  EXPECT_EQ(ParseAutoplayMode(""), std::nullopt);
}

// The second command line leaves out --autoplay on purpose, so the flag can have been set by
// --autoplay-mode alone.
TEST(AutoplayMode, DefaultsToSingleAndAModeTurnsAutoplayOn) {
  ParseResult plain = Parse({"--autoplay"});
  ASSERT_TRUE(plain.options);
  EXPECT_EQ(plain.options->autoplayMode, "single");
  ParseResult store = Parse({"--headless", "--autoplay-mode", "store"});
  ASSERT_TRUE(store.options);
  EXPECT_TRUE(store.options->autoplay);
  EXPECT_EQ(store.options->autoplayMode, "store");
  EXPECT_FALSE(Parse({}).options->autoplay);
}

// A refusal must leave options empty, give a nonzero exit code and name the option at fault in the
// output.
TEST(AutoplayMode, AnUnknownModeIsAnError) {
  ParseResult r = Parse({"--autoplay-mode", "shop"});
  EXPECT_FALSE(r.options);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.output.find("autoplay-mode"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace app
