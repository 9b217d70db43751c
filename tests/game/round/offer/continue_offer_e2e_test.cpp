// The continue offer against the real backend: paying through the SDK's popup (signed bookings of
// the doubling price), continuing by ad once, the time-out, and the round's rewards on the result
// screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/round/round_data.h"
#include "offer_world.h"
#include "sdk/api/api_connection.h"

namespace {

using ContinueOfferE2e = offer_test::OfferTest;

using offer_test::OfferWorld;
using test_support::BackendProcess;

TEST_F(ContinueOfferE2e, AnAdContinuesOnceForFreeThenABalanceBelowThePriceEndsTheRound) {
  w.StartRound();
  w.PlaceEnemies(9);
  w.round.pool->Instantiate("Coin", {1, -30, 0}, {});
  w.round.pool->Instantiate("preOVK", {-1, -30, 0}, {});
  w.game.Run(0.1);

  w.FatalContact();
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().timerAD; }, 2));
  EXPECT_TRUE(w.OfferShown());
  EXPECT_EQ(engine::Time::TimeScale(), 0);
  EXPECT_EQ(w.Label("QuestionText"), "1 preOVK");
  EXPECT_EQ(w.Label("PayValueText"), "1");
  EXPECT_EQ(w.Label("TimerText"), "14");

  const int enemies = w.Active("Enemy");  // the nine and the one touched
  ASSERT_TRUE(w.Press("ButtonWatchAd"));
  w.game.Run(0.1);
  ASSERT_TRUE(w.ads.Showing());
  w.game.Run(2.0);  // the ad runs to its end: the reward
  EXPECT_FALSE(w.OfferShown());
  EXPECT_EQ(w.Controller().watchedAD, 1);
  EXPECT_EQ(w.Active("Enemy"), enemies - 7);
  EXPECT_EQ(w.Active("Coin"), 0);
  EXPECT_EQ(w.Active("preOVK"), 1);
  EXPECT_EQ(w.Controller().paypreOVKtoContiune, 1);  // an ad does not double the price
  EXPECT_FALSE(w.Controller().ADButton->GetComponent<engine::Button>()->interactable);
  EXPECT_FALSE(w.Controller().isPlay);  // resumes 0.6 s of real time after the reward
  w.ads.Overlay()->Close();
  w.game.Run(0.7);
  // The second contact below needs the round playing again.
  ASSERT_EQ(engine::Time::TimeScale(), 1);
  ASSERT_TRUE(w.Controller().isPlay);
  EXPECT_EQ(backend.Ledger(w.game.PlayerId()), std::vector<std::string>{});  // free

  w.FatalContact();
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().GameOverCount() > 0; }, 2));
  EXPECT_FALSE(w.Controller().timerAD);
  EXPECT_FALSE(w.OfferShown());
  w.game.Run(1);
  EXPECT_EQ(w.game.World().ActiveScene().Name(), "GameOverScene");
}

TEST_F(ContinueOfferE2e, PaidContinuesBookMinusOneTwoFourAndTheOfferShowsTheDoubledPrice) {
  backend.AddCoins(w.game.PlayerId(), "10");
  w.StartRound();

  for (int price : {1, 2, 4}) {
    w.PlaceEnemies(10);
    w.round.pool->Instantiate("Coin", {1, -30, 0}, {});
    w.game.Run(0.1);
    const int enemies = w.Active("Enemy");
    w.FatalContact();
    ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().timerAD; }, 2)) << price;
    EXPECT_EQ(w.Label("QuestionText"), std::to_string(price) + " preOVK");
    EXPECT_EQ(w.Label("PayValueText"), std::to_string(price));
    ASSERT_TRUE(w.Press("ButtonPay"));
    w.game.Run(0.1);
    ASSERT_TRUE(w.Press("PayButton"));  // the SDK popup's confirm
    ASSERT_TRUE(w.game.RunUntil([&] { return !w.Controller().timerAD; }, 3)) << price;
    EXPECT_FALSE(w.OfferShown());
    ASSERT_EQ(engine::Time::TimeScale(), 1);  // play resumes at once: the next contact needs it
    ASSERT_TRUE(w.Controller().isPlay);
    EXPECT_EQ(w.Active("Enemy"), enemies + 1 - 6);
    EXPECT_EQ(w.Active("Coin"), 0);
    EXPECT_EQ(w.ResultMessage(), "Your order has been succcess");
    w.game.Run(2);
  }
  EXPECT_EQ(w.Controller().paypreOVKtoContiune, 8);
  EXPECT_EQ(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug),
            (std::vector<std::string>{"-1", "-2", "-4"}));
  const auto lines = backend.Admin({"ledger", std::to_string(w.game.PlayerId()), "--long"}).Lines();
  int signedJoins = 0;
  for (const std::string& line : lines)
    signedJoins += line.find("\tsigned\tjoin") != std::string::npos ? 1 : 0;
  EXPECT_EQ(signedJoins, 3);
  EXPECT_EQ(w.Balance(), 3);

  // 3 left, 8 asked: the backend refuses, the offer stays open with its countdown running.
  w.FatalContact();
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().timerAD; }, 2));
  ASSERT_TRUE(w.Press("ButtonPay"));
  w.game.Run(0.1);
  ASSERT_TRUE(w.Press("PayButton"));
  EXPECT_EQ(w.AwaitResult(), "Your order has been failed");
  EXPECT_TRUE(w.Controller().timerAD);
  EXPECT_TRUE(w.OfferShown());
  EXPECT_EQ(engine::Time::TimeScale(), 0);
  EXPECT_EQ(w.Controller().paypreOVKtoContiune, 8);
  EXPECT_EQ(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug).size(), 3u);
}

TEST_F(ContinueOfferE2e, ACancelledPaymentTimesOutFourteenSecondsAfterTheOfferOpened) {
  w.StartRound();
  w.FatalContact();
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().timerAD; }, 2));
  const double opened = w.game.World().Time().unscaledTime;
  ASSERT_TRUE(w.Press("ButtonPay"));
  w.game.Run(0.5);
  ASSERT_TRUE(w.Press("CancelButton"));
  w.game.Run(13.3);
  // Still the round's scene: the rest reads its controller.
  ASSERT_TRUE(w.Controller().timerAD);
  ASSERT_EQ(w.Controller().GameOverCount(), 0);
  EXPECT_EQ(w.Label("TimerText"), "01");
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().GameOverCount() > 0; }, 1));
  // Each real-time second ends on the first frame after it, so frames add a little.
  EXPECT_NEAR(w.game.World().Time().unscaledTime - opened, 14, 0.25);
  EXPECT_EQ(w.ResultMessage(), "Time out");
  EXPECT_EQ(engine::Time::TimeScale(), 1);
  EXPECT_TRUE(w.OfferShown());  // stays up until the scene changes
  w.game.Run(1);
  EXPECT_EQ(w.game.World().ActiveScene().Name(), "GameOverScene");
}

// Lets the answers a test held back arrive (real time, bounded).
void DeliverHeldAnswers(engine::HttpClient& held) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (held.InFlight() > 0 && std::chrono::steady_clock::now() < limit) {
    held.WaitForActivity(std::chrono::milliseconds(20));
    held.Poll();
  }
}

// A payment on its way is waited for: the offer does not time out under it (the player would be
// charged for a continue that never came), and when the answer comes the round goes on.
TEST_F(ContinueOfferE2e, APaymentAnsweredAfterTheCountdownRanOutIsWaitedForAndContinues) {
  backend.AddCoins(w.game.PlayerId(), "5");
  w.StartRound();
  w.FatalContact();
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().timerAD; }, 2));
  ASSERT_TRUE(w.Press("ButtonPay"));
  w.game.Run(1);
  // The answer is held back until well past the countdown's end.
  engine::HttpClient held;
  OrvikSDK::ApiConnection::SetHttpClient(&held);
  ASSERT_TRUE(w.Press("PayButton"));
  w.game.Run(16);
  OrvikSDK::ApiConnection::SetHttpClient(nullptr);
  // The round's scene must still be there: everything below reads its controller.
  ASSERT_EQ(w.game.World().ActiveScene().Name(), "GameScene");
  ASSERT_TRUE(w.Controller().PayingToContinue());
  EXPECT_TRUE(w.OfferShown());
  ASSERT_EQ(w.Controller().GameOverCount(), 0);
  DeliverHeldAnswers(held);
  EXPECT_EQ(w.AwaitResult(), "Your order has been succcess");
  EXPECT_FALSE(w.OfferShown());
  EXPECT_TRUE(w.Controller().isPlay);
  EXPECT_EQ(engine::Time::TimeScale(), 1);
  EXPECT_EQ(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug), std::vector<std::string>{"-1"});
}

// A refused payment answered after the countdown ran out lets the time-out come at once.
TEST_F(ContinueOfferE2e, ARefusedPaymentAnsweredAfterTheCountdownRanOutEndsTheRound) {
  // The player has no coins.
  w.StartRound();
  w.FatalContact();
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().timerAD; }, 2));
  ASSERT_TRUE(w.Press("ButtonPay"));
  w.game.Run(0.1);
  engine::HttpClient held;
  OrvikSDK::ApiConnection::SetHttpClient(&held);
  ASSERT_TRUE(w.Press("PayButton"));
  w.game.Run(15);
  OrvikSDK::ApiConnection::SetHttpClient(nullptr);
  ASSERT_EQ(w.game.World().ActiveScene().Name(), "GameScene");
  EXPECT_EQ(w.Controller().GameOverCount(), 0);
  DeliverHeldAnswers(held);
  ASSERT_TRUE(w.game.RunUntil([&] { return w.game.World().ActiveScene().Name() == "GameOverScene"; }, 3));
  EXPECT_TRUE(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug).empty());
}

TEST_F(ContinueOfferE2e, RewardsBookCoinsAsExpAndTokensOnTheBackendThenTheMenuOpens) {
  engine::Prefs::SetInt(PrefKeys::Coin, 4);
  game::round_data::SetConfigInt(GameConfigKeys::CollectedEXP, 3);
  game::round_data::SetConfigInt(GameConfigKeys::CollectedCoin, 2);
  game::round_data::SetConfigInt(GameConfigKeys::CollectableCoinAmount, 20);
  const int exp = GameDataManager::Instance()->GetEXP();
  w.game.World().LoadSceneNow("GameOverScene");
  w.game.Run(0.5);
  ASSERT_TRUE(w.Press("ButtonCollect"));
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::Coin, 0), 7);
  EXPECT_EQ(game::round_data::GetConfigInt(GameConfigKeys::CollectableCoinAmount), 18);
  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), exp);  // not before the backend's answer
  w.game.Run(1);
  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), exp + 3);
  EXPECT_EQ(w.Balance(), 2);
  EXPECT_EQ(w.game.World().ActiveScene().Name(), "MenuScene");
}

TEST_F(ContinueOfferE2e, ARefusedRewardBookingKeepsTheLocalChangesButGivesNoExp) {
  game::round_data::SetConfigInt(GameConfigKeys::CollectedEXP, 3);
  game::round_data::SetConfigInt(GameConfigKeys::CollectedCoin, 2);
  game::round_data::SetConfigInt(GameConfigKeys::CollectableCoinAmount, 20);
  const int exp = GameDataManager::Instance()->GetEXP();
  w.game.World().LoadSceneNow("GameOverScene");
  w.game.Run(0.5);
  engine::LogCapture log;
  engine::Prefs::SetProtectedString(PrefKeys::AccessToken, "not-a-token");
  ASSERT_TRUE(w.Press("ButtonCollect"));
  w.game.Run(1);
  EXPECT_TRUE(log.Contains("Your ad has been failed"));
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::Coin, 0), 3);
  EXPECT_EQ(game::round_data::GetConfigInt(GameConfigKeys::CollectableCoinAmount), 18);
  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), exp);
  EXPECT_EQ(w.game.World().ActiveScene().Name(), "GameOverScene");
}

}  // namespace

namespace {

TEST_F(ContinueOfferE2e, APendingRewardInTheStoredDataIsBookedWhenTheResultScreenOpens) {
  game::round_data::SetConfigInt(GameConfigKeys::CollectedEXP, 2);
  game::round_data::SetConfigInt(GameConfigKeys::CollectedCoin, 3);
  const int exp = GameDataManager::Instance()->GetEXP();
  for (int pending : {0, 1}) {
    game::round_data::SetConfigInt(GameConfigKeys::RewardsTakenOnGO, pending);
    w.game.World().LoadSceneNow("GameOverScene");
    w.game.Run(0.5);
  }
  // Booked once: for the screen that found the reward pending.
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::Coin, 0), 2);
  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), exp + 2);
  EXPECT_EQ(w.Balance(), 3);
  EXPECT_EQ(game::round_data::GetConfigInt(GameConfigKeys::RewardsTakenOnGO), 0);
  EXPECT_EQ(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug), std::vector<std::string>{"3"});
}

}  // namespace
