// The one date pattern and zone of every stored date and clock, and the countdown labels.
#include <gtest/gtest.h>

#include "game/data/countdown_text.h"
#include "game/data/date_text.h"

namespace {

using namespace std::chrono;

TEST(DateText, WritesAndReadsTheBackendsPatternInUtc) {
  // The written form has no zone mark, no fraction and two digits in each field after the year, so
  // 5h comes out as 05.
  const DateTime t = sys_days{2026y / December / 23} + 5h + 4min + 3s;
  EXPECT_EQ(FormatDateText(t), "2026-12-23T05:04:03");
  EXPECT_EQ(ParseDateText("2026-12-23T05:04:03"), t);
  // Reading accepts more forms than are written: a space for the T, a closing Z, and a fraction,
  // which is dropped, so 03.750 stays second 3.
  EXPECT_EQ(ParseDateText("2026-12-23 05:04:03"), t);
  EXPECT_EQ(ParseDateText("2026-12-23T05:04:03Z"), t);
  EXPECT_EQ(ParseDateText("2026-12-23T05:04:03.750"), t);
  // An offset is taken off to reach UTC: 07:04:03 at +02:00 is 05:04:03.
  EXPECT_EQ(ParseDateText("2026-12-23T07:04:03+02:00"), t);
  EXPECT_EQ(ParseDateText(FormatDateText(MinDateTime())), MinDateTime());
}

TEST(DateText, RefusesWhatIsNotADate) {
  // Each text breaks one rule: nothing at all, no time, month 13, February 30, another field
  // order, hour 25, characters after the seconds.
  for (const char* text : {"", "2026-12-23", "2026-13-01T00:00:00", "2026-02-30T00:00:00",
                           "23/12/2026 05:04:03", "2026-12-23T25:00:00", "2026-12-23T05:04:03 PM"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseDateText(text).has_value());
  }
  const DateTime fallback = sys_days{2026y / January / 1};
  EXPECT_EQ(ReadDateText("", fallback), fallback);
  EXPECT_EQ(ReadDateText("garbage", fallback), fallback);
}

TEST(DateText, TheDayOfTheMonthIsTheUtcDay) {
  EXPECT_EQ(DayOfMonth(*ParseDateText("2026-12-05T23:59:59")), 5);
  // 23:30 at one hour behind UTC is 00:30 UTC on the next day, so the answer is 6 although the
  // text says 05.
  EXPECT_EQ(DayOfMonth(*ParseDateText("2026-12-05T23:30:00-01:00")), 6);
}

struct Countdown {
  seconds span;
  int minuteDigits, secondDigits;
  const char* shown;
};

TEST(CountdownText, ShowsMinutesAndSecondsComponents) {
  // The digit counts are minimum widths. Whole hours are dropped, so 1h 2min 5s shows 02:05, and
  // in a negative span both parts carry the sign, which does not count as a digit.
  const Countdown table[] = {
      {7min + 5s, 2, 1, "07:5"},      {12min + 3s, 2, 1, "12:3"},      {8min, 2, 1, "08:0"},
      {2min + 5s, 2, 2, "02:05"},     {1h + 2min + 5s, 2, 2, "02:05"}, {0s, 2, 2, "00:00"},
      {-(1min + 5s), 2, 1, "-01:-5"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(CountdownText(row.span, row.minuteDigits, row.secondDigits), row.shown);
  }
}

}  // namespace
