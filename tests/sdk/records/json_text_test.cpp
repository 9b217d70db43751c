// The parser every answer goes through: member order, repeated names, large objects, depth.
#include "sdk/records/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

JsonValue Parsed(const std::string& text) {
  JsonValue tree;
  std::string error;
  EXPECT_TRUE(records::ParseJsonText(text, tree, error)) << error;
  return tree;
}

TEST(JsonText, KeepsMemberOrderAndEveryKindOfValue) {
  const std::string text =
      R"({"z":1,"a":[true,false,null,-3,18446744073709551615,2.5,"t",{}],"m":{"b":{"c":[]}}})";
  EXPECT_EQ(records::WriteJsonText(Parsed(text)), text);
}

TEST(JsonText, RepeatedNamesKeepTheirFirstPlaceAndLastValue) {
  EXPECT_EQ(records::WriteJsonText(Parsed(R"({"a":1,"b":2,"a":{"x":3}})")), R"({"a":{"x":3},"b":2})");
  // The same in an object large enough to be indexed.
  std::string text = "{";
  std::string expected = "{";
  for (int i = 0; i < 5000; ++i) {
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    expected +=
        "\"k" + std::to_string(i) + "\":" + (i == 17 ? std::string("\"last\"") : std::to_string(i)) + ",";
  }
  text += R"("k17":"last"})";
  // Both strings end in a comma after the loop. `text` needs it because the repeated k17 still
  // follows, while here it is overwritten to close the object. The repeat adds no member, so the
  // size stays 5000 and "last" stands in k17's old place.
  expected.back() = '}';
  const JsonValue tree = Parsed(text);
  EXPECT_EQ(tree.size(), 5000u);
  EXPECT_EQ(records::WriteJsonText(tree), expected);
  EXPECT_EQ(tree["k4999"], 4999);
}

TEST(JsonText, RefusesDepthBeyondTheCapAndBrokenText) {
  const auto depth = [](int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
  };
  JsonValue tree;
  std::string error;
  EXPECT_TRUE(records::ParseJsonText(depth(records::kMaxJsonDepth), tree, error));
  EXPECT_FALSE(records::ParseJsonText(depth(records::kMaxJsonDepth + 1), tree, error));
  // The message spells out 64, so a change of `kMaxJsonDepth` has to change this line too. The
  // tree still held the arrays of the accepted parse above, so the null check below proves that a
  // refusal clears the output.
  EXPECT_EQ(error, "JSON nested deeper than 64 levels");
  EXPECT_TRUE(tree.is_null());
  for (const char* broken : {"", "{", "[1,]", "{\"a\" 1}", "tru", "\"\xc3\x28\"", "1 2", "{\"a\":1}}"}) {
    // Without this, the message of an earlier refusal could satisfy the check below.
    error.clear();
    EXPECT_FALSE(records::ParseJsonText(broken, tree, error)) << broken;
    EXPECT_EQ(error, "not valid JSON") << broken;
  }
}

}  // namespace
