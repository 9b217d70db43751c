// The pieces that keep hostile input small: the JSON depth scan, the range decision, the replay memory.
#include "services/backend/auth/replay_guard.h"
#include "services/backend/http/byte_range.h"
#include "services/backend/http/json_limits.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(JsonDepth, CountsNestingOutsideStringsOnly) {
  struct Case {
    const char* text;
    int depth;
  };
  // In the third text the four openings follow one another, giving 4. An escaped quote does not
  // end a string, while an escaped backslash leaves the next quote free to end it. Surplus closing
  // brackets do not push the depth below 0, so "]]]][[" still gives 2.
  const Case cases[] = {
      {"1", 0},
      {"{}", 1},
      {R"({"a":[1,{"b":[]}]})", 4},
      {R"({"a":"[[[[{{{{"})", 1},
      {R"({"a":"\"[[["})", 1},
      {R"(["\\",[]])", 2},
      {"]]]][[", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(http::JsonDepth(c.text, 48), c.depth) << c.text;
  // The scan gives up one level past the limit and reports 49, not 100,000.
  EXPECT_EQ(http::JsonDepth(std::string(100'000, '['), 48), 49);
}

TEST(JsonDepth, ProblemsNameNulBytesAndDepth) {
  EXPECT_FALSE(http::JsonTextProblem(R"({"a":1})", 16));
  // The explicit length keeps the NUL byte, which would otherwise end the text after "{}".
  EXPECT_TRUE(http::JsonTextProblem(std::string("{}\0", 3), 16));
  // Depth 17 is one too many for a limit of 16, while exactly 16 still passes.
  EXPECT_TRUE(http::JsonTextProblem(std::string(17, '[') + std::string(17, ']'), 16));
  EXPECT_FALSE(http::JsonTextProblem(std::string(16, '[') + std::string(16, ']'), 16));
}

TEST(ByteRange, OneRangeOrNone) {
  struct Case {
    const char* header;
    int status;
    std::size_t first;
    std::size_t last;
  };
  // Positions are inclusive and the content has 100 bytes, so the final byte is 99. A suffix
  // counts from the end: -10 starts at 100 - 10 = 90, and -500 is cut to the whole content. An end
  // past the content is cut to 99, but a start at 100 gives 416. An unknown unit is ignored with
  // 200, and a number too large for 64 bits gives 416.
  const Case cases[] = {
      {"", 200, 0, 0},
      {"bytes=0-9", 206, 0, 9},
      {"bytes=90-", 206, 90, 99},
      {"bytes=-10", 206, 90, 99},
      {"bytes=-500", 206, 0, 99},
      {"bytes=50-5000", 206, 50, 99},
      {"bytes=100-", 416, 0, 0},
      {"bytes=5-4", 416, 0, 0},
      {"bytes=0-1,3-4", 416, 0, 0},
      {"bytes=-0", 416, 0, 0},
      {"bytes=x-1", 416, 0, 0},
      {"lines=1-2", 200, 0, 0},
      {"bytes=99999999999999999999-", 416, 0, 0},
  };
  for (const auto& c : cases) {
    const auto decision = http::DecideRange(c.header, 100);
    EXPECT_EQ(decision.status, c.status) << c.header;
    // The bounds are compared only for a partial answer.
    if (c.status == 206) {
      EXPECT_EQ(decision.first, c.first) << c.header;
      EXPECT_EQ(decision.last, c.last) << c.header;
    }
  }
}

TEST(ReplayGuard, RemembersTheFirstAnswerPerStampAndAccount) {
  using Verdict = auth::ReplayGuard::Verdict;
  auth::ReplayGuard guard;
  EXPECT_EQ(guard.Take("100", 1, 1000, 1000).verdict, Verdict::Fresh);
  // Complete stores the outcome that a later Take with the same stamp and account hands back.
  // Another account using the stamp gets OtherUser instead.
  guard.Complete("100", {200, "first"});
  const auto repeat = guard.Take("100", 1, 1000, 1001);
  EXPECT_EQ(repeat.verdict, Verdict::Repeat);
  EXPECT_EQ(repeat.outcome.body, "first");
  EXPECT_EQ(guard.Take("100", 2, 1000, 1001).verdict, Verdict::OtherUser);
  // A released stamp (no answer was given) may be tried again.
  EXPECT_EQ(guard.Take("200", 1, 1000, 1001).verdict, Verdict::Fresh);
  guard.Release("200");
  EXPECT_EQ(guard.Take("200", 1, 1000, 1001).verdict, Verdict::Fresh);
  // Long after the signature window the stamp is forgotten.
  EXPECT_EQ(guard.Take("300", 1, 5000, 5000).verdict, Verdict::Fresh);
  // The last argument has moved from 1001 to 5000, so the stamp completed earlier counts as new
  // again.
  EXPECT_EQ(guard.Take("100", 1, 1000, 5000).verdict, Verdict::Fresh);
}

}  // namespace
}  // namespace backend
