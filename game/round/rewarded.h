// Keeps one rewarded ad loaded for the game's ad unit: reloads after every show, retries failed
// loads after 2, 4, 8, 16, 32 and then 64 seconds of scaled time, and runs the stored reward
// action when the network grants the reward.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/core/component.h"

class Rewarded : public engine::Component {
 public:
  std::string adUnitId;  // from the build's ad settings
  std::function<void()> rewardCallback;
  int retryAttempt = 0;

  // The wait before the next load after `failures` failed loads in a row.
  static double RetryDelay(int failures);

  void OnFirstFrame() override { InitializeRewardedAds(); }
  void OnDestroy() override;

  void InitializeRewardedAds();
  void LoadRewardedAd();
  void ShowRewarded();

  // The network's rewarded-ad events.
  void OnRewardedAdLoadedEvent(const engine::ads::AdInfo& info);
  void OnRewardedAdLoadFailedEvent(const engine::ads::AdInfo& info);
  void OnRewardedAdDisplayedEvent(const engine::ads::AdInfo& info);
  void OnRewardedAdFailedToDisplayEvent(const engine::ads::AdInfo& info);
  void OnRewardedAdClickedEvent(const engine::ads::AdInfo& info);
  void OnRewardedAdHiddenEvent(const engine::ads::AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const engine::ads::AdInfo& info);
  void OnRewardedAdRevenuePaidEvent(const engine::ads::AdInfo& info);

 private:
  void Unsubscribe();
  engine::ads::AdNetwork* network_ = nullptr;
  std::vector<std::function<void()>> unsubscribe_;
};
