/*
 * Checks the conversion between TimePoint and Windows file time, and the UTC date and Unix second
 * forms. The file times are written out as constants, so a wrong epoch offset cannot cancel itself
 * out.
 */
#include "services/backend/service_clock.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

using std::chrono::seconds;

TEST(ServiceClock, FileTimeCountsTenthsOfMicrosecondsSince1601) {
  // 1970 lies 11644473600 seconds after 1601, with ten million ticks in each.
  EXPECT_EQ(ToFileTime(TimePoint{}), 116444736000000000);
  // 2024-01-01T00:00:00Z is Unix second 1704067200.
  EXPECT_EQ(ToFileTime(TimePoint(seconds(1704067200))), 133485408000000000);
  EXPECT_EQ(ParseFileTime("133485408000000000"), TimePoint(seconds(1704067200)));
  EXPECT_EQ(ParseFileTime("133485408000000001"),
            TimePoint(seconds(1704067200)) + std::chrono::nanoseconds(100));
}

TEST(ServiceClock, ParseFileTimeRefusesNonDigitsAndOverflow) {
  // The last text would fit an unsigned 64-bit number but not a signed one.
  for (const char* text : {"", "-1", "1.5", " 133485408000000000", "13348540800000000x",
                           "99999999999999999999", "9999999999999999999"}) {
    EXPECT_EQ(ParseFileTime(text), std::nullopt) << text;
  }
}

TEST(ServiceClock, DateIsUtcWithoutZone) {
  EXPECT_EQ(FormatUtcDate(TimePoint(seconds(1704067200 + 3 * 3600 + 4 * 60 + 5))), "2024-01-01T03:04:05");
  // Parts of a second are cut off, not rounded up.
  EXPECT_EQ(UnixSeconds(TimePoint(seconds(1704067200)) + std::chrono::milliseconds(999)), 1704067200);
}

}  // namespace
}  // namespace backend
