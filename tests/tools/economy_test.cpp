// The simulated week of the balance report: energy limits the rounds of a day, the token
// allowance caps what a day's rounds book, and each price is reached on the day the savings cover
// it.
#include <gtest/gtest.h>

#include "tools/balance/economy.h"

namespace {

using balance::EconomyRules;
using balance::Price;
using balance::RoundResult;
using balance::SimulateWeek;

TEST(BalanceEconomy, EnergyAllowsFiveRoundsAtOnceAndOnePerRestorePeriodAfter) {
  EconomyRules rules;
  rules.minutesPerDay = 20;  // 1200 s: points come back at 480 s and 960 s
  rules.days = 2;
  RoundResult round;
  round.seconds = 1;
  round.coins = 2;
  round.tokens = 3;
  const std::vector<Price> prices = {{"cheap", "Exp", 10}, {"skin", "coins", 25}, {"dear", "coins", 1000}};
  const balance::Economy week = SimulateWeek(rules, {round}, prices);
  EXPECT_EQ(week.roundsPerDay, (std::vector<int>{7, 7}));
  EXPECT_EQ(week.samples.back().exp, 28);
  EXPECT_EQ(week.samples.back().coins, 42);
  EXPECT_EQ(week.affordableOnDay, (std::vector<int>{1, 2, 0}));
}

TEST(BalanceEconomy, TheDailyAllowanceCapsTheTokensBookedAndRefillsEachDay) {
  EconomyRules rules;
  rules.days = 3;
  rules.tokensPerDay = 10;
  rules.startCoins = 5;
  RoundResult round;
  round.seconds = 30;
  round.tokens = 4;
  const balance::Economy week = SimulateWeek(rules, {round}, {});
  ASSERT_EQ(week.roundsPerDay.size(), 3u);
  EXPECT_GE(week.roundsPerDay[0], 3);  // more than the allowance covers
  EXPECT_EQ(week.samples.back().coins, 5 + 3 * 10);
}

TEST(BalanceEconomy, TheGamePricesIncludeEveryPaidSkin) {
  const std::vector<Price> prices = balance::GamePrices();
  int skins = 0;
  for (const Price& p : prices) {
    EXPECT_GT(p.amount, 0) << p.what;
    if (p.what.rfind("skin", 0) == 0) {
      ++skins;
      EXPECT_EQ(p.currency, "coins");
    }
  }
  EXPECT_EQ(skins, 4);
}

}  // namespace
