/*
 * Checks the conversions between coin amounts and Cents, a whole number of hundredths, from text,
 * to text and from JSON doubles. Refused input gives nullopt, so a failure cannot be mistaken for
 * the valid amount 0.
 */
#include "services/backend/money.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(Money, ParsesDecimalTextIntoHundredths) {
  const std::pair<const char*, Cents> cases[] = {
      {"0", 0}, {"12", 1200}, {"12.5", 1250}, {"12.05", 1205}, {"-3", -300}, {"+7", 700}, {"-0.01", -1},
  };
  for (const auto& [text, cents] : cases)
    EXPECT_EQ(ParseCoins(text), cents) << text;
}

TEST(Money, RefusesAnythingElse) {
  // The last text is well formed and is refused for its size alone.
  for (const char* text : {"", "-", "1.", ".5", "1.234", "1e3", "12a", " 1", "--1", "99999999999"}) {
    EXPECT_EQ(ParseCoins(text), std::nullopt) << text;
  }
}

// For -1 the whole part is 0, which has no sign of its own, so the minus must be written
// separately.
TEST(Money, FormatsTheShortestText) {
  const std::pair<Cents, const char*> cases[] = {
      {0, "0"}, {1200, "12"}, {1250, "12.5"}, {1205, "12.05"}, {-300, "-3"}, {-1, "-0.01"},
  };
  for (const auto& [cents, text] : cases)
    EXPECT_EQ(FormatCoins(cents), text) << cents;
}

TEST(Money, NumbersFromJsonRoundToHundredthsButRefuseFinerAmounts) {
  EXPECT_EQ(CoinsFromNumber(-10.0), -1000);
  EXPECT_EQ(CoinsFromNumber(static_cast<double>(0.1f)), 10);  // float noise is not a fraction of a cent
  // 12.345 is 1234.5 hundredths, too far from a whole one to count as noise.
  EXPECT_EQ(CoinsFromNumber(12.345), std::nullopt);
  EXPECT_EQ(CoinsFromNumber(1e300), std::nullopt);
  EXPECT_EQ(CoinsFromNumber(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

}  // namespace
}  // namespace backend
