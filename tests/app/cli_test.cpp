#include "app/cli/options.h"

#include "app/cli/argument_scrub.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace app {
namespace {

ParseResult Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "switchback");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, ReadsEveryFlag) {
  ParseResult r = Parse(
      {"--headless", "--fast", "--seconds", "60", "--data-dir", "/tmp/x", "--demo", "switchback://open?x=1"});
  ASSERT_TRUE(r.options);
  EXPECT_TRUE(r.options->headless);
  EXPECT_TRUE(r.options->fast);
  EXPECT_TRUE(r.options->demo);
  EXPECT_DOUBLE_EQ(*r.options->seconds, 60);
  EXPECT_EQ(*r.options->dataDir, "/tmp/x");
  ASSERT_EQ(r.options->urls.size(), 1u);
  EXPECT_FALSE(r.options->configFile);
}

TEST(CommandLine, DevelopmentKeysOnlyWithDev) {
  EXPECT_FALSE(Parse({"--headless"}).options->dev);
  EXPECT_TRUE(Parse({"--headless", "--dev"}).options->dev);
}

TEST(CommandLine, RefusesBadInputWithExitCodeTwoAndAShortMessage) {
  struct Case {
    std::vector<const char*> args;
    const char* mentions;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "frobnicate"},
      {{"--seconds", "soon"}, "seconds"},
      {{"--seconds", "-1"}, "seconds"},
      {{"--seconds", "0"}, "seconds"},
      {{"--seconds", "1e999"}, "seconds"},
      {{"--seconds"}, "seconds"},  // a flag without its value
      {{"--config", "/nonexistent/file.json"}, "config"},
      {{"--script", "/nonexistent/run.script"}, "script"},
      {{"--fast"}, "--headless"},
      {{"--autoplay-offer", "pay"}, "--autoplay"},
      {{"--autoplay", "--autoplay-offer", "maybe"}, "autoplay-offer"},
      {{"--screenshot-every", "1"}, "--screenshot"},
      {{"--screenshot", "/tmp"}, "folder"},
      {{"--screenshot", "/nonexistent/shot.png"}, "does not exist"},
      {{"--screenshot", "shots", "--screenshot-every", "1"}, ".png"},
      {{"--tour", "/etc/hostname"}, "not a folder"},
      {{"--tour", "/tmp/t", "--screenshot", "a.png"}, "--tour"},
      {{"--replay", "/nonexistent/round.swr"}, "replay"},
      {{"--replay"}, "replay"},
      {{"--replay", "/etc/hostname", "--autoplay"}, "--autoplay"},
      {{"--replay", "/etc/hostname", "--demo"}, "--demo"},
      {{"--replay", "/etc/hostname", "--script", "/etc/hostname"}, "--script"},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    EXPECT_FALSE(r.options) << c.mentions;
    EXPECT_EQ(r.exitCode, kUsageExitCode) << c.mentions << ": " << r.output;
    EXPECT_TRUE(r.outputIsError);
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
    // Short: a line of message and the hint, no 309-digit range.
    EXPECT_LT(r.output.size(), 200u) << r.output;
  }
}

// --replay FILE --fast checks a replay headless; without --fast it plays on screen.
TEST(CommandLine, AReplayIsWatchedOrCheckedWithFast) {
  ParseResult fast = Parse({"--replay", "/etc/hostname", "--fast"});
  ASSERT_TRUE(fast.options) << fast.output;
  EXPECT_TRUE(fast.options->headless);
  EXPECT_EQ(fast.options->replay, std::filesystem::path("/etc/hostname"));
  ParseResult watched = Parse({"--replay", "/etc/hostname"});
  ASSERT_TRUE(watched.options) << watched.output;
  EXPECT_FALSE(watched.options->headless);
}

TEST(CommandLine, FlagsThatBelongTogetherAreAccepted) {
  ParseResult r = Parse({"--headless", "--autoplay", "--autoplay-offer", "pay", "--screenshot", "shot.png",
                         "--screenshot-every", "2", "--link-stdin"});
  ASSERT_TRUE(r.options) << r.output;
  EXPECT_EQ(r.options->autoplayOffer, "pay");
  EXPECT_EQ(*r.options->screenshot, "shot.png");
  EXPECT_DOUBLE_EQ(r.options->screenshotEvery, 2);
  EXPECT_TRUE(r.options->linkFromStdin);
  ParseResult mode = Parse({"--autoplay-mode", "store", "--autoplay-offer", "pay"});  // the mode is autoplay
  ASSERT_TRUE(mode.options) << mode.output;
  EXPECT_TRUE(mode.options->autoplay);
  ParseResult tour = Parse({"--tour", "/tmp/switchback-tour-dir"});
  ASSERT_TRUE(tour.options) << tour.output;
  EXPECT_TRUE(tour.options->headless);
  EXPECT_TRUE(tour.options->fast);
}

TEST(CommandLine, HelpAndVersionExitCleanly) {
  ParseResult help = Parse({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
  ParseResult version = Parse({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, std::string("switchback ") + SWITCHBACK_VERSION + "\n");
}

TEST(CommandLine, TheLinkOnStandardInputComesFirst) {
  AppOptions options;
  options.urls = {"switchback://other"};
  std::istringstream in("switchback://mylink?access_token=t\r\nignored\n");
  TakeLinkFrom(in, options);
  ASSERT_EQ(options.urls.size(), 2u);
  EXPECT_EQ(options.urls[0], "switchback://mylink?access_token=t");
  std::istringstream empty("");
  TakeLinkFrom(empty, options);
  EXPECT_EQ(options.urls.size(), 2u);
}

TEST(CommandLine, TokensAreWipedFromTheArgumentsInPlace) {
  std::string program = "switchback", flag = "--headless",
              link = "switchback://mylink?a=1&access_token=abc.def&b=2#access_token=xyz",
              empty = "x?access_token=";
  char* argv[] = {program.data(), flag.data(), link.data(), empty.data()};
  EXPECT_EQ(ScrubTokensFromArguments(4, argv), 2);
  EXPECT_EQ(link, "switchback://mylink?a=1&access_token=*******&b=2#access_token=***");
  EXPECT_EQ(flag, "--headless");
  EXPECT_EQ(empty, "x?access_token=");
}

}  // namespace
}  // namespace app
