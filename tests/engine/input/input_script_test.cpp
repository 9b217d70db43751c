/*
 * Checks how timed input scripts are turned from text into a list of actions, and how mistakes in
 * them are reported. Good text is parsed and compared field by field, while a table of bad lines
 * is run through one parameterised test that expects the line number and a telling fragment in the
 * error. The last test goes through real files in a temporary folder, where the error must also
 * name the file.
 */
#include "engine/input/input_script.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using Kind = ScriptAction::Kind;

TEST(InputScriptTest, ParsesEachActionKind) {
  InputScript script;
  std::string error;
  // Comments, blank lines, leading spaces, tabs and a trailing carriage return are all tolerated.
  // Two actions may share a time, as the two at 2 do.
  ASSERT_TRUE(
      ParseInputScript("# start the game\n"
                       "\n"
                       "0.5 tap 270 480\n"
                       "  1.25\tclick   Play Button  \r\n"
                       "2 key Escape\n"
                       "2 tap -3.5 +7\n",
                       script, error))
      << error;
  ASSERT_EQ(script.actions.size(), 4u);
  const auto& a = script.actions;
  EXPECT_EQ(a[0].kind, Kind::Tap);
  EXPECT_DOUBLE_EQ(a[0].time, 0.5);
  EXPECT_EQ(a[0].point, (Vec2{270, 480}));
  EXPECT_EQ(a[0].line, 3);
  EXPECT_EQ(a[1].kind, Kind::Click);
  EXPECT_EQ(a[1].argument, "Play Button");  // names keep inner spaces
  EXPECT_EQ(a[1].line, 4);
  EXPECT_EQ(a[2].kind, Kind::Key);
  EXPECT_EQ(a[2].argument, "Escape");
  EXPECT_EQ(a[3].point, (Vec2{-3.5f, 7}));
}

struct BadLine {
  const char* text;
  const char* expectedFragment;
};

class InputScriptBadLineTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptBadLineTest, IsRejectedNamingTheLine) {
  InputScript script;
  std::string error;
  // The bad line is always the third, which shows that the comment before it is counted. The first
  // action is at time 1, so a row such as "0.5 key A" goes back in time.
  std::string text = std::string("1 key Space\n# fine so far\n") + GetParam().text + "\n5 key B\n";
  EXPECT_FALSE(ParseInputScript(text, script, error));
  EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().expectedFragment), std::string::npos) << error;
  // The good first line must not survive: a failed parse leaves no actions behind.
  EXPECT_TRUE(script.actions.empty());
}

// Times must be whole, non-negative numbers in the sense of the entire word: "1s" fails for its
// tail, and "nan" fails although some number parsers accept it.
INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptBadLineTest,
    ::testing::Values(BadLine{"tap 1 2", "expected a time"}, BadLine{"-1 tap 1 2", "expected a time"},
                      BadLine{"1s tap 1 2", "expected a time"}, BadLine{"nan key A", "expected a time"},
                      BadLine{"1 tap 1", "two numbers"}, BadLine{"1 tap 1 2 3", "two numbers"},
                      BadLine{"1 tap x 2", "two numbers"}, BadLine{"1 click", "object name"},
                      BadLine{"1 key", "one key name"}, BadLine{"1 key Left Shift", "one key name"},
                      BadLine{"1 press 1 2", "unknown action \"press\""}, BadLine{"1", "expected an action"},
                      BadLine{"0.5 key A", "before the previous"}));

TEST(InputScriptTest, LoadNamesTheFileInItsErrors) {
  const test_support::TempFolder folder;
  const auto& dir = folder.Path();
  auto good = dir / "good.txt";
  auto bad = dir / "bad.txt";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is loaded.
  std::ofstream(good) << "1 tap 1 1\n2 click Start\n";
  std::ofstream(bad) << "1 tap 1 1\n2 jump\n";
  InputScript script;
  std::string error;
  EXPECT_TRUE(LoadInputScript(good, script, error)) << error;
  EXPECT_EQ(script.actions.size(), 2u);
  EXPECT_FALSE(LoadInputScript(bad, script, error));
  EXPECT_NE(error.find("bad.txt"), std::string::npos);
  EXPECT_NE(error.find("line 2"), std::string::npos);
  EXPECT_FALSE(LoadInputScript(dir / "missing.txt", script, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace engine
