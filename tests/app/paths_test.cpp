#include "app/paths/app_paths.h"

#include <gtest/gtest.h>

#include <map>

namespace app {
namespace {

EnvLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

TEST(AppPaths, FollowTheBaseDirectoryRules) {
  AppPaths defaults = ResolvePaths(std::nullopt, Env({{"HOME", "/home/p"}}));
  EXPECT_EQ(defaults.config, "/home/p/.config/switchback");
  EXPECT_EQ(defaults.data, "/home/p/.local/share/switchback");
  EXPECT_EQ(defaults.state, "/home/p/.local/state/switchback");
  EXPECT_EQ(defaults.cache, "/home/p/.cache/switchback");
  EXPECT_EQ(defaults.PrefsFile(), "/home/p/.local/share/switchback/prefs.sqlite3");

  AppPaths set = ResolvePaths(std::nullopt, Env({{"HOME", "/home/p"},
                                                 {"XDG_DATA_HOME", "/d"},
                                                 {"XDG_STATE_HOME", "/s"},
                                                 {"XDG_CONFIG_HOME", "relative/ignored"}}));
  EXPECT_EQ(set.data, "/d/switchback");
  EXPECT_EQ(set.state, "/s/switchback");
  EXPECT_EQ(set.config, "/home/p/.config/switchback");  // a relative value does not count

  AppPaths dir = ResolvePaths(std::filesystem::path("/tmp/play"), Env({{"HOME", "/home/p"}}));
  EXPECT_EQ(dir.data, "/tmp/play");
  EXPECT_EQ(dir.LogFile(), "/tmp/play/state/switchback.log");
}

}  // namespace
}  // namespace app
