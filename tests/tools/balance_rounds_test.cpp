// Rounds of the balance report: the game's own round steered by the autoplay player on a virtual
// clock. A seed repeats a round exactly; the human player loses sooner than the perfect one; a
// paying player pays the doubling price while its wallet covers it, watches the one ad, and its
// round then ends.
#include <gtest/gtest.h>

#include <tuple>

#include "tools/balance/round_runner.h"

namespace {

using app::AutoplaySkill;
using balance::OfferPolicy;
using balance::PlayRound;
using balance::RoundPlan;
using balance::RoundResult;

auto Key(const RoundResult& r) {
  return std::make_tuple(r.seconds, r.score, r.coins, r.tokens, r.continuesPaid, r.continuesByAd);
}

TEST(BalanceRounds, TheSameSeedPlaysTheSameRoundAndAnotherSeedAnotherOne) {
  RoundPlan plan;
  plan.skill = AutoplaySkill::Human;
  int differ = 0;
  for (uint64_t seed : {3u, 4u, 5u}) {
    plan.seed = seed;
    const RoundResult first = PlayRound(plan);
    const RoundResult again = PlayRound(plan);
    EXPECT_EQ(Key(first), Key(again)) << "seed " << seed;
    EXPECT_GT(first.seconds, 0) << "seed " << seed;
    plan.seed = seed + 100;
    if (Key(PlayRound(plan)) != Key(first)) ++differ;
  }
  EXPECT_GE(differ, 2);
}

TEST(BalanceRounds, TheHumanPlayerLosesMoreOftenThanThePerfectOne) {
  double human = 0, perfect = 0;
  constexpr int kRounds = 8;
  for (int i = 0; i < kRounds; ++i) {
    RoundPlan plan;
    plan.seed = 40 + static_cast<uint64_t>(i);
    plan.maxSeconds = 240;
    plan.skill = AutoplaySkill::Human;
    human += PlayRound(plan).seconds;
    plan.skill = AutoplaySkill::Perfect;
    perfect += PlayRound(plan).seconds;
  }
  // Losses per minute of play, the same fields for both.
  const double humanRate = kRounds / human, perfectRate = kRounds / perfect;
  EXPECT_GT(humanRate, perfectRate * 1.3) << "human " << human << " s, perfect " << perfect << " s";
}

TEST(BalanceRounds, APayingPlayerPaysTheDoublingPriceWatchesOneAdAndItsRoundEnds) {
  RoundPlan plan;
  plan.seed = 9;
  plan.skill = AutoplaySkill::Human;
  plan.offer = OfferPolicy::Continue;
  plan.wallet = 10;  // 1 + 2 + 4 paid; 8 is more than the 3 left
  const RoundResult r = PlayRound(plan);
  EXPECT_EQ(r.continuesPaid, 3);
  EXPECT_EQ(r.continueCost, 7);
  EXPECT_EQ(r.continuesByAd, 1);
  EXPECT_FALSE(r.stopped);

  plan.offer = OfferPolicy::Decline;
  const RoundResult declined = PlayRound(plan);
  EXPECT_EQ(declined.continuesPaid + declined.continuesByAd, 0);
  EXPECT_LT(declined.seconds, r.seconds);
}

}  // namespace
