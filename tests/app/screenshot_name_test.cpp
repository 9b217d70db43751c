/*
 * Checks that screenshots taken within one second do not overwrite each other: the first gets a
 * plain name, the next two the same name with -2 and -3, and the following second starts plain
 * again.
 */
#include "app/presentation/screenshot_name.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "support/temp_folder.h"

namespace app {
namespace {

TEST(ScreenshotName, ShotsOfTheSameSecondGetTheirOwnNames) {
  test_support::TempFolder folder;
  const std::time_t when = 1798882205;  // any fixed second
  std::vector<std::filesystem::path> taken;
  for (int shot = 0; shot < 3; ++shot) {
    const std::filesystem::path file = FreeScreenshotPath(folder.Path(), when);
    EXPECT_EQ(file.parent_path(), folder.Path());
    EXPECT_EQ(file.extension(), ".png");
    EXPECT_EQ(file.filename().string().rfind("switchback-", 0), 0u) << file;
    for (const auto& earlier : taken)
      EXPECT_NE(file, earlier);
    // Written before the next call, because a name counts as taken once its file is in the folder.
    std::ofstream(file) << "png";
    taken.push_back(file);
  }
  EXPECT_EQ(taken[1].stem().string(), taken[0].stem().string() + "-2");
  EXPECT_EQ(taken[2].stem().string(), taken[0].stem().string() + "-3");
  // Another second starts plain again.
  EXPECT_EQ(FreeScreenshotPath(folder.Path(), when + 1).stem().string().size(),
            taken[0].stem().string().size());
}

}  // namespace
}  // namespace app
