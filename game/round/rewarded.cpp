/*
 * Drives the rewarded-ad cycle of load, show, reward and reload against the current ad network.
 * InitializeRewardedAds picks the network and ad unit, subscribes the handlers and starts the
 * first load; from then on the network's events keep the cycle going. A null network_ means that
 * ads are off, and loading and showing then do nothing.
 */
#include "game/round/rewarded.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

using engine::ads::AdInfo;
using engine::ads::AdNetwork;

// Doubles per failure up to the sixth: 3 failures give 8 s, and 6 or more give 64 s.
double Rewarded::RetryDelay(int failures) {
  return std::pow(2.0, std::min(6, failures));
}

void Rewarded::OnDestroy() {
  Unsubscribe();
}

void Rewarded::InitializeRewardedAds() {
  if (adUnitId.empty()) adUnitId = engine::ads::AdSettings::Current().rewardedAdUnit;
  network_ = AdNetwork::Current();
  // Without a network or a key AdsManager has already said that ads are off.
  if (!network_ || engine::ads::AdSettings::Current().sdkKey.empty()) {
    network_ = nullptr;
    return;
  }
  if (adUnitId.empty()) {
    engine::log::Info(
        "ads: the deployment settings have no rewarded ad unit (\"RewardedAdUnit\"); rewarded ads are off");
    network_ = nullptr;
    return;
  }
  // Calling this method again on the same network must not leave two sets of listeners, or each
  // event would be handled twice.
  Unsubscribe();
  // Subscribes a handler that hears only this ad unit's events, and stores the matching removal.
  // That removal refers to the network's own event object, so Unsubscribe runs it only while the
  // network is still current.
  auto bind = [this](engine::Event<const AdInfo&>& event, void (Rewarded::*handler)(const AdInfo&)) {
    auto id = event.AddListener([this, handler](const AdInfo& info) {
      if (info.adUnitId == adUnitId) (this->*handler)(info);
    });
    unsubscribe_.push_back([&event, id] { event.RemoveListener(id); });
  };
  bind(network_->OnRewardedLoaded, &Rewarded::OnRewardedAdLoadedEvent);
  bind(network_->OnRewardedLoadFailed, &Rewarded::OnRewardedAdLoadFailedEvent);
  bind(network_->OnRewardedDisplayed, &Rewarded::OnRewardedAdDisplayedEvent);
  bind(network_->OnRewardedDisplayFailed, &Rewarded::OnRewardedAdFailedToDisplayEvent);
  bind(network_->OnRewardedClicked, &Rewarded::OnRewardedAdClickedEvent);
  bind(network_->OnRewardedHidden, &Rewarded::OnRewardedAdHiddenEvent);
  bind(network_->OnRewardedReceivedReward, &Rewarded::OnRewardedAdReceivedRewardEvent);
  bind(network_->OnRewardedRevenuePaid, &Rewarded::OnRewardedAdRevenuePaidEvent);
  LoadRewardedAd();
}

void Rewarded::Unsubscribe() {
  // The network outlives the game's components only while it is still the current one.
  if (network_ && AdNetwork::Current() == network_) {
    for (auto& undo : unsubscribe_)
      undo();
  }
  unsubscribe_.clear();
}

void Rewarded::LoadRewardedAd() {
  if (network_) network_->LoadRewardedAd(adUnitId);
}

void Rewarded::ShowRewarded() {
  if (network_ && network_->IsRewardedAdReady(adUnitId)) network_->ShowRewardedAd(adUnitId);
}

void Rewarded::OnRewardedAdLoadedEvent(const AdInfo&) {
  retryAttempt = 0;
}

void Rewarded::OnRewardedAdLoadFailedEvent(const AdInfo& info) {
  // Raised before the delay is worked out, so the first failure waits RetryDelay(1), 2 s. A
  // successful load sets the count back to 0.
  ++retryAttempt;
  const double delay = RetryDelay(retryAttempt);
  engine::log::Info("ads: rewarded load failed ({}); next try in {} s", info.error, delay);
  Invoke("LoadRewardedAd", delay, [this] { LoadRewardedAd(); });
}

void Rewarded::OnRewardedAdDisplayedEvent(const AdInfo&) {}

void Rewarded::OnRewardedAdFailedToDisplayEvent(const AdInfo&) {
  LoadRewardedAd();
}

void Rewarded::OnRewardedAdClickedEvent(const AdInfo&) {}

void Rewarded::OnRewardedAdHiddenEvent(const AdInfo&) {
  LoadRewardedAd();
}

void Rewarded::OnRewardedAdReceivedRewardEvent(const AdInfo&) {
  engine::log::Info("Reward claimed");
  // Taken out and cleared before the call, so a reward runs once and the action may store a new
  // callback without losing it.
  std::function<void()> reward = std::move(rewardCallback);
  rewardCallback = nullptr;
  if (reward) reward();
}

void Rewarded::OnRewardedAdRevenuePaidEvent(const AdInfo&) {}
