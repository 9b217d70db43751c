// The result screen's labels and purchases against the real backend: Exp for backend coins
// through the payment popup, energy and boosters for Exp, the error blink and the haptics.
#include <gtest/gtest.h>

#include <vector>

#include "engine/device/haptics.h"
#include "engine/ui/image.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/round/indicator_controller.h"
#include "game/round/round_data.h"
#include "offer_world.h"
#include "sdk/popups/confirmation_popup_v2.h"

namespace {

using IndicatorE2e = offer_test::OfferBackendTest;

using engine::HapticFeedback;
using offer_test::OfferWorld;
using test_support::BackendProcess;

// Keeps each vibration in order instead of playing it, so tests can compare the whole list or just
// the last entry.
struct RecordingHaptics : engine::HapticsService {
  std::vector<HapticFeedback> played;
  void Play(HapticFeedback kind) override { played.push_back(kind); }
};

// Opens the result screen with vibrations recorded. The recorder is installed before the scene
// loads and removed in the destructor body, which runs before the haptics member is destroyed, so
// the service is not left pointing at a dead object.
struct ResultScreen {
  explicit ResultScreen(BackendProcess& backend) : w(backend) {
    engine::HapticsService::Use(&haptics);
    w.game.World().LoadSceneNow("GameOverScene");
    w.game.Run(0.5);
    indicator = w.game.World().FindFirst<game::IndicatorController>();
  }
  ~ResultScreen() { engine::HapticsService::Use(nullptr); }
  // UpdateEXP takes a difference: going from 10 to 50 passes 40, and a lower target passes a
  // negative number.
  void SetExp(int exp) {
    GameDataManager::Instance()->UpdateEXP(exp - GameDataManager::Instance()->GetEXP());
  }
  int Exp() { return GameDataManager::Instance()->GetEXP(); }
  OfferWorld w;
  RecordingHaptics haptics;
  game::IndicatorController* indicator = nullptr;
};

TEST_F(IndicatorE2e, TheResultScreenShowsTheRoundAndTheBalances) {
  { OfferWorld setup(backend); }
  // The coins value is stored under CollectedEXP and the tokens value under CollectedCoin, so
  // these names follow the labels and not the config keys. adOn tells whether the ad button can be
  // pressed, and other is the text on the lose button.
  struct Case {
    int score, best, coins, tokens;
    const char* latest;
    const char* value;
    bool adOn;
    const char* other;
  };
  const Case cases[] = {
      {42, 90, 3, 1, "Latest score: 42", "42", true, "Collect"},
      {0, 7, 0, 0, "", "", false, "Menu"},
      // The check after the coins' label still sees the tokens read by the refresh before (none).
      {5, 5, 0, 2, "Latest score: 5", "5", false, "Menu"},
  };
  // Every pass expects the label 1.2k, so the 1234 coins must not pile up on one player: a second
  // grant would make 2468.
  for (const Case& c : cases) {
    OfferWorld w(backend);
    backend.AddCoins(w.game.PlayerId(), "1234");
    GameDataManager::Instance()->UpdateEXP(1000000 - GameDataManager::Instance()->GetEXP());
    // The round's values are stored before the scene loads, because the test only opens the screen
    // and reads its labels.
    game::round_data::SetConfigInt(GameConfigKeys::CurrentScore, c.score);
    game::round_data::SetConfigInt(GameConfigKeys::HighScore, c.best);
    game::round_data::SetConfigInt(GameConfigKeys::CollectedEXP, c.coins);
    game::round_data::SetConfigInt(GameConfigKeys::CollectedCoin, c.tokens);
    w.game.World().LoadSceneNow("GameOverScene");
    w.game.Run(0.5);
    auto* ind = w.game.World().FindFirst<game::IndicatorController>();
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->textScoreResult->text, c.latest);
    EXPECT_EQ(ind->textValue->text, c.value);
    EXPECT_EQ(ind->textScoreResultBest->text, "Best score: " + std::to_string(c.best));
    EXPECT_EQ(ind->textCoinLastRound->text, std::to_string(c.coins));
    EXPECT_EQ(ind->textpreOVKLastRound->text, std::to_string(c.tokens));
    EXPECT_EQ(ind->textCoin->text, "1.0m");
    EXPECT_EQ(ind->textpreOVK->text, "1.2k");
    EXPECT_EQ(ind->watchAD->GetComponent<engine::Button>()->interactable, c.adOn) << c.score;
    EXPECT_EQ(ind->loseButton->GetComponentInChildren<engine::Text>()->text, c.other) << c.score;
  }
}

TEST_F(IndicatorE2e, BoostersAndEnergyCostExpOrBlinkTheIndicator) {
  ResultScreen s(backend);
  ASSERT_NE(s.indicator, nullptr);

  // Sixty Exp is too little for Destroy but enough for Clone, which costs 50 and leaves 10 further
  // down.
  s.SetExp(60);
  s.indicator->BuyBuffDestroy(1);
  EXPECT_EQ(s.Exp(), 60);
  EXPECT_EQ(s.haptics.played, std::vector<HapticFeedback>{HapticFeedback::Warning});
  EXPECT_TRUE(s.indicator->Blinking());
  engine::Image* error = s.indicator->xpError.Get();
  ASSERT_NE(error, nullptr);
  // Three flashes over two seconds of scaled time.
  std::vector<bool> shown;
  // Samples fall at about 0, 0.4, 0.8, 1.2, 1.6 and 2.0 s, alternating between lit and dark. The
  // last run brings the total to 2.4 s, past the end of the blink.
  for (int i = 0; i < 6; ++i) {
    shown.push_back(error->Enabled());
    s.w.game.Run(0.4);
  }
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_FALSE(s.indicator->Blinking());

  s.haptics.played.clear();
  const int clones = game::round_data::BoosterAmount(game::round_data::Booster::Clone);
  s.indicator->BuyBuffClone(1);
  EXPECT_EQ(s.Exp(), 10);
  EXPECT_EQ(game::round_data::BoosterAmount(game::round_data::Booster::Clone), clones + 1);
  EXPECT_EQ(s.haptics.played, std::vector<HapticFeedback>{HapticFeedback::Success});

  // Energy 4 plus 2 would be 6, so the limit refuses it although 50 Exp would pay; 3 plus 2 lands
  // exactly on 5 and is allowed. In the last row 9 Exp is one short of the price.
  struct Case {
    int energy, value, exp;
    int expAfter, energyAfter;
    HapticFeedback haptic;
  };
  const Case cases[] = {
      {4, 2, 50, 50, 4, HapticFeedback::Failure},  // above 5: nothing but a vibration
      {3, 2, 50, 40, 5, HapticFeedback::Success},  // the price is 10 whatever the amount
      {1, 1, 9, 9, 1, HapticFeedback::Warning},    // Exp short
  };
  for (const Case& c : cases) {
    game::round_data::SetConfigInt(GameConfigKeys::CurrentEnergy, c.energy);
    s.SetExp(c.exp);
    // Cleared after SetExp, so what is recorded from here on belongs to the purchase.
    s.haptics.played.clear();
    s.indicator->BuyLives(c.value);
    EXPECT_EQ(s.Exp(), c.expAfter) << c.energy;
    EXPECT_EQ(game::round_data::GetConfigInt(GameConfigKeys::CurrentEnergy), c.energyAfter) << c.energy;
    // Stops the test on an empty list, because back() on an empty vector is undefined.
    ASSERT_FALSE(s.haptics.played.empty());
    EXPECT_EQ(s.haptics.played.back(), c.haptic) << c.energy;
  }
}

TEST_F(IndicatorE2e, ExchangeTakesTenBackendCoinsForOneHundredExpOrSaysWhyNot) {
  ResultScreen s(backend);
  backend.AddCoins(s.w.game.PlayerId(), "9.5");
  const int exp = s.Exp();
  // Runs one whole exchange through the popup and returns the message shown. The checks inside are
  // EXPECT ones, since ASSERT macros cannot be used in a function that returns a value.
  auto exchange = [&] {
    s.haptics.played.clear();
    s.indicator->ExchangeToExp();
    s.w.game.Run(0.2);
    EXPECT_EQ(OrvikSDK::OrvikPay::CurrentConfirmationPopup->DescriptionText->text, "100 XP");
    EXPECT_TRUE(s.w.Press("PayButton"));
    return s.w.AwaitResult();
  };
  EXPECT_EQ(exchange(), "Insufficient balance,\nYour balace: 9.5");
  EXPECT_EQ(s.Exp(), exp);
  EXPECT_EQ(s.haptics.played.back(), HapticFeedback::Failure);

  // Brings 9.5 up to exactly 10, which is just enough, so the purchase leaves a balance of zero.
  backend.AddCoins(s.w.game.PlayerId(), "0.5");
  s.w.game.Run(3);
  EXPECT_EQ(exchange(), "Purchase completed successfully");
  EXPECT_EQ(s.Exp(), exp + 100);
  EXPECT_EQ(s.w.Balance(), 0);
  EXPECT_EQ(s.haptics.played.back(), HapticFeedback::Success);
}

}  // namespace
