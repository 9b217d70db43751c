/*
 * Prepares rewarded ads on activation and passes show requests to the Rewarded component.
 * Activation stops early without a network or key, leaving isLoaded as it was; otherwise isLoaded
 * turns true at once or through the network's initialised event.
 */
#include "game/round/ads_manager.h"

#include "engine/ads/ad_network.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/round/rewarded.h"

void AdsManager::OnActivate() {
  if (!RewardedController) {
    RewardedController = Object().GetComponent<Rewarded>();
    if (!RewardedController) RewardedController = &Object().AddComponent<Rewarded>();
  }
  engine::ads::AdNetwork* network = engine::ads::AdNetwork::Current();
  // Builds without an ad network or without a publisher's key are the usual case off the stores:
  // worth a line, not an alarm.
  if (!network) {
    engine::log::Info("ads: this build has no ad network; rewarded ads are off");
    return;
  }
  const std::string& key = engine::ads::AdSettings::Current().sdkKey;
  if (key.empty()) {
    engine::log::Info(
        "ads: the deployment settings have no ad SDK key (\"AdSdkKey\"); rewarded ads are off");
    return;
  }
  // The flag keeps a repeated activation from adding a second listener, and the listener is in
  // place before Initialize can raise the event.
  if (!subscribed_) {
    initListener_ = network->OnInitialized.AddListener([this] {
      engine::log::Info("ads: the ad SDK is initialised; loading rewarded ads");
      isLoaded = true;
    });
    subscribed_ = true;
  }
  network->SetSdkKey(key);
  network->SetUserId("USER_ID");
  if (network->IsInitialized())
    isLoaded = true;
  else
    network->Initialize();
}

void AdsManager::OnDeactivate() {
  if (!subscribed_) return;
  // The network may be gone by now, so it is fetched again; the flag is cleared either way.
  if (engine::ads::AdNetwork* network = engine::ads::AdNetwork::Current())
    network->OnInitialized.RemoveListener(initListener_);
  subscribed_ = false;
}

void AdsManager::ShowRewarded(std::function<void()> rewardCallback) {
  if (!isLoaded || !RewardedController) return;
  // Replaces any action still stored, and must come before the ad is shown.
  RewardedController->rewardCallback = std::move(rewardCallback);
  RewardedController->ShowRewarded();
}
