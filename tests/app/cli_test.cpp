#include "app/cli/options.h"

#include <gtest/gtest.h>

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

TEST(CommandLine, RefusesBadInputWithAnError) {
  struct Case {
    std::vector<const char*> args;
    const char* mentions;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "frobnicate"}, {{"--seconds", "soon"}, "seconds"},
      {{"--seconds", "-1"}, "seconds"}, {{"--config", "/nonexistent/file.json"}, "config"},
      {{"--fast"}, "--headless"},
  };
  for (const Case& c : cases) {
    ParseResult r = Parse(c.args);
    EXPECT_FALSE(r.options) << c.mentions;
    EXPECT_NE(r.exitCode, 0) << c.mentions;
    EXPECT_TRUE(r.outputIsError);
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << r.output;
  }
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

}  // namespace
}  // namespace app
