// The compact number text of the balances.
#include <gtest/gtest.h>

#include "game/round/indicator_controller.h"

namespace {

// Further digits are dropped, so 15999 reads 15.9k rather than 16.0k and 999999 stays in the
// thousands. Values under 1000, such as 999 and -5, print in full.
TEST(IndicatorTextTest, ThousandsAndMillionsKeepOneDigitCutOffNotRounded) {
  struct Case {
    long long n;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},         {999, "999"},       {1000, "1.0k"},    {1099, "1.0k"},      {1234, "1.2k"},
      {15999, "15.9k"}, {999999, "999.9k"}, {1000000, "1.0m"}, {12345678, "12.3m"}, {-5, "-5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(game::IndicatorController::CompactNumberText(c.n), c.text) << c.n;
}

}  // namespace
