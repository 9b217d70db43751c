// The log's JSON form: every line parses, whatever the message holds, and carries the fields a
// collector needs.
#include "engine/core/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// Writes each message as a JSON line and parses it again to compare. The format and the component
// name are set for the whole process, so the last statement puts the text format back for tests
// that run later.
TEST(JsonLogTest, EveryMessageMakesOneLineThatParsesBackToIt) {
  engine::log::SetFormat(engine::log::Format::Json, "backend");
  struct Case {
    std::string message;
    std::string parsed;  // what the "message" field reads back as
  };
  // Bytes that are not valid UTF-8 come back as U+FFFD (EF BF BD), one for each bad byte here,
  // while valid sequences pass unchanged. The last row gives its length of 12, as a string built
  // from the bare literal would end at the NUL.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"quote \" and backslash \\", "quote \" and backslash \\"},
      {"two\nlines\r\tand a bell \a", "two\nlines\r\tand a bell \a"},
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
      {"broken \xc3 and \xff bytes", "broken \xef\xbf\xbd and \xef\xbf\xbd bytes"},
      {std::string("nul \0 inside", 12), std::string("nul \0 inside", 12)},
  };
  for (const auto& c : cases) {
    const std::string line =
        engine::log::JsonLine(engine::LogLevel::Warning, c.message, {{"request_id", "a1"}});
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // With exceptions off, a line that does not parse gives a discarded value, so the next check
    // fails and prints the line.
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << line;
    EXPECT_EQ(parsed["message"], c.parsed);
    EXPECT_EQ(parsed["level"], "warning");
    EXPECT_EQ(parsed["component"], "backend");
    EXPECT_EQ(parsed["request_id"], "a1");
    EXPECT_EQ(parsed["time"].get<std::string>().size(), 24u);  // 2027-01-02T12:02:16.897Z
  }
  {
    // The field is added to lines made while this object lives. The block ends its life, and the
    // line made afterwards must lack the field.
    engine::log::ScopedField room("room", "r-7");
    const auto parsed = nlohmann::json::parse(engine::log::JsonLine(engine::LogLevel::Info, "in a room"));
    EXPECT_EQ(parsed["room"], "r-7");
  }
  const auto parsed = nlohmann::json::parse(engine::log::JsonLine(engine::LogLevel::Info, "after"));
  EXPECT_FALSE(parsed.contains("room"));
  engine::log::SetFormat(engine::log::Format::Text, "");
}

}  // namespace
