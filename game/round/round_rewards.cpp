/*
 * Pays out what a round collected: the EXP amount as local coins at once, the tokens as a backend
 * booking. RewardsGo does so when its rewarded ad pays out and then opens the menu; RewardsTaken
 * does so on activation if a stored flag is 1. Both finish in the backend's answer, which can come
 * after the component has gone, so the callbacks hold a Ref and check it instead of using `this`.
 */
#include "game/round/round_rewards.h"

#include <optional>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/round/ads_manager.h"
#include "game/round/indicator_controller.h"
#include "game/round/round_data.h"
#include "game/shell/sound_playing_interface.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/records/records.h"

namespace game {

namespace {

// Books `tokens` as backend coins; `done` hears whether the backend took them.
void BookTokens(int tokens, std::function<void(bool)> done) {
  JoinGame join(static_cast<float>(tokens), "{}");
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      join, OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug,
      engine::Prefs::GetProtectedString(PrefKeys::AccessToken),
      [done = std::move(done)](Response<JoinGame> answer) { done(answer.success); });
}

void AddLocalCoins(int coins) {
  engine::Prefs::SetInt(PrefKeys::Coin, engine::Prefs::GetInt(PrefKeys::Coin, 0) + coins);
}

void PlayCoinSound() {
  if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundCoin();
}

}  // namespace

void RewardsGo::OnActivate() {
  collectableCoinAmount = round_data::GetConfigInt(GameConfigKeys::CollectableCoinAmount).value_or(0);
}

void RewardsGo::WatchAdd() {
  engine::Ref<RewardsGo> self(this);
  AdsManager::Instance()->ShowRewarded([self] {
    if (RewardsGo* rewards = self.Get()) rewards->Reward();
  });
}

void RewardsGo::Reward() {
  const std::optional<int> coins = round_data::GetConfigInt(GameConfigKeys::CollectedEXP);
  const std::optional<int> tokens = round_data::GetConfigInt(GameConfigKeys::CollectedCoin);
  // Both values are read before anything is changed, so a refusal leaves coins and counters as
  // they were.
  if (!coins || !tokens) return;  // the stored data is refused
  const int c = *coins, t = *tokens;
  AddLocalCoins(c);
  // With 50 collectable and 8 tokens collected, 42 is kept and written back.
  collectableCoinAmount -= t;
  round_data::SetConfigInt(GameConfigKeys::CollectableCoinAmount, collectableCoinAmount);
  booking_ = true;
  engine::Ref<RewardsGo> self(this);
  BookTokens(t, [self, c, t](bool success) {
    RewardsGo* rewards = self.Get();
    if (rewards) rewards->booking_ = false;
    if (!success) {
      engine::log::Error("Your ad has been failed");
    } else {
      // Sound and EXP do not need the component, so they happen even if it is gone; the indicator
      // text and `onBooked` do need it.
      PlayCoinSound();
      GameDataManager::Instance()->UpdateEXP(c);
      if (rewards && rewards->indicatorController) rewards->indicatorController->UpdateTextpreOVK();
    }
    // Told of success and failure alike, and before the scene change below is requested.
    if (rewards && rewards->onBooked) rewards->onBooked(c, t, success);
    // Straight to the menu, not through the scene flow: leaving a booked round is no game exit.
    if (success && engine::World::CurrentOrNull()) engine::World::Current().LoadScene("MenuScene");
  });
}

void RewardsTaken::OnActivate() {
  // A refused read counts as 0, so it too ends here and nothing is booked.
  if (round_data::GetConfigInt(GameConfigKeys::RewardsTakenOnGO).value_or(0) != 1) return;
  const int c = round_data::GetConfigInt(GameConfigKeys::CollectedEXP).value_or(0);
  const int t = round_data::GetConfigInt(GameConfigKeys::CollectedCoin).value_or(0);
  AddLocalCoins(c);
  engine::Ref<RewardsTaken> self(this);
  BookTokens(t, [self, c](bool success) {
    if (!success) {
      engine::log::Error("Your ad has been failed");
      return;
    }
    PlayCoinSound();
    GameDataManager::Instance()->UpdateEXP(c);
    RewardsTaken* taken = self.Get();
    if (taken && taken->indicatorController) taken->indicatorController->UpdateTextpreOVK();
    round_data::SetConfigInt(GameConfigKeys::RewardsTakenOnGO, 0);
  });
}

}  // namespace game
