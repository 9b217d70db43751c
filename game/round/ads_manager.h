// The game's entry to rewarded ads: starts the ad network with the build's key and is the one
// place that shows an ad with a reward action. Showing is refused until the network has reported
// that it is initialised.
#pragma once

#include <functional>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "game/common/singleton.h"

class Rewarded;

class AdsManager : public Singleton<AdsManager> {
 public:
  bool isLoaded = false;
  engine::Ref<Rewarded> RewardedController;  // added on this object when the scene sets none

  void OnActivate() override;
  void OnDeactivate() override;

  // Stores the action in the loader and shows its ad; without an initialised network or a loader
  // nothing happens and the action is dropped.
  void ShowRewarded(std::function<void()> rewardCallback);

 private:
  engine::Event<>::ListenerId initListener_ = 0;
  bool subscribed_ = false;
};
