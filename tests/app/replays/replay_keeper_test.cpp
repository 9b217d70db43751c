// The game keeps the newest replays under its state folder, one file and one line per round, and
// reads them back.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "app/replays/replay_keeper.h"
#include "support/temp_folder.h"

namespace {

TEST(ReplayKeeper, KeepsTheNewestFilesAndSaysWhereEachWent) {
  test_support::TempFolder folder;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  std::vector<std::filesystem::path> written;
  {
    app::ReplayKeeper keeper(folder.Path() / "replays", out, 3);
    for (int i = 0; i < 5; ++i) {
      game::Replay replay;
      replay.header.seed = 100 - static_cast<uint64_t>(i);  // later rounds with smaller seeds
      replay.result.score = i;
      replay.result.frames = 10 + i;
      keeper.Keep(replay);
      written.push_back(keeper.LastFile());
    }
  }
  std::rewind(out);
  char line[512];
  const std::regex format(R"(replay: file=(\S+) score=(\d) frames=1\d hash=[0-9a-f]{16}\n)");
  int lines = 0;
  while (std::fgets(line, sizeof line, out)) {
    std::cmatch m;
    ASSERT_TRUE(std::regex_match(line, m, format)) << line;
    EXPECT_EQ(m[1].str(), written[static_cast<size_t>(lines)].string());
    EXPECT_EQ(std::stoi(m[2]), lines);
    ++lines;
  }
  std::fclose(out);
  EXPECT_EQ(lines, 5);
  // The two oldest went; the three newest are there and read back.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::filesystem::exists(written[static_cast<size_t>(i)]), i >= 2) << i;
  std::string error;
  const auto back = app::ReadReplayFile(written[4], error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->result.score, 4);
  EXPECT_EQ(back->header.seed, 96u);
  EXPECT_FALSE(app::ReadReplayFile(written[0], error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
