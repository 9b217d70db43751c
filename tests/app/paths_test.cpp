/*
 * Checks how the app's folders are resolved from an optional explicit folder and an injected
 * environment, and that a throwaway folder lives exactly as long as the object owning it. The path
 * cases read no real environment variables, while the folder case works on the real file system.
 */
#include "app/paths/app_paths.h"
#include "app/paths/throwaway_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace app {
namespace {

// The map is captured by value, so the returned lookup stays valid after the argument is gone. A
// name not in the map gives nullopt rather than an empty string.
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

  // An explicit folder wins over HOME and is used as it stands: data is /tmp/play with no
  // "switchback" appended, and the log goes under its state subfolder.
  AppPaths dir = ResolvePaths(std::filesystem::path("/tmp/play"), Env({{"HOME", "/home/p"}}));
  EXPECT_EQ(dir.data, "/tmp/play");
  EXPECT_EQ(dir.LogFile(), "/tmp/play/state/switchback.log");
}

TEST(ThrowawayFolder, IsMadeEmptyAndGoesWithEverythingInIt) {
  std::string error;
  // Declared outside the block so the path can still be checked after the owners are destroyed.
  std::filesystem::path made;
  {
    std::optional<ThrowawayFolder> first = ThrowawayFolder::Make("switchback-paths-test-", error);
    ASSERT_TRUE(first) << error;
    made = first->Path();
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_TRUE(std::filesystem::is_empty(made));
    std::filesystem::create_directories(made / "state");
    // The temporary stream closes at the end of this statement, so the file is written out before
    // the later checks.
    std::ofstream(made / "state" / "switchback.log") << "kept until the folder goes";
    std::optional<ThrowawayFolder> second = ThrowawayFolder::Make("switchback-paths-test-", error);
    ASSERT_TRUE(second) << error;
    EXPECT_NE(second->Path(), made);
    ThrowawayFolder moved(std::move(*first));
    first.reset();  // the emptied one removes nothing
    EXPECT_TRUE(std::filesystem::exists(made / "state" / "switchback.log"));
  }
  EXPECT_FALSE(std::filesystem::exists(made));
}

}  // namespace
}  // namespace app
