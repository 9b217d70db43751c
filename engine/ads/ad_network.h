// The rewarded-video ad network as the game sees it: give it the key and a user id, initialise,
// then per ad unit load, ask whether an ad is ready and show it. Everything it reports arrives as
// one of its events, always on the main thread (a port to a phone ad SDK queues the SDK's
// callbacks and raises them from the frame).
#pragma once

#include <string>

#include "engine/core/event.h"

namespace engine::ads {

struct AdInfo {
  std::string adUnitId;
  std::string error;   // load failed / display failed: why
  double revenue = 0;  // revenue paid: what the impression earned
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  // Raises OnInitialized once the network is ready (never when the key is refused).
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;

  // Raises OnRewardedLoaded or OnRewardedLoadFailed later.
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  // Shows the ready ad full screen: displayed (or display failed), perhaps clicked, the reward
  // when it ran to its end, revenue paid, and hidden when it closes.
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;

  Event<> OnInitialized;
  Event<const AdInfo&> OnRewardedLoaded;
  Event<const AdInfo&> OnRewardedLoadFailed;
  Event<const AdInfo&> OnRewardedDisplayed;
  Event<const AdInfo&> OnRewardedDisplayFailed;
  Event<const AdInfo&> OnRewardedClicked;
  Event<const AdInfo&> OnRewardedHidden;
  Event<const AdInfo&> OnRewardedReceivedReward;
  Event<const AdInfo&> OnRewardedRevenuePaid;

  // The network of this run; nullptr when the build has none (then the game shows no ads).
  static AdNetwork* Current() { return current_; }
  static void Use(AdNetwork* network) { current_ = network; }

 private:
  static inline AdNetwork* current_ = nullptr;
};

// The ad account of this build: settings of the deployment without built-in values. Empty means
// unset.
struct AdSettings {
  std::string sdkKey;
  std::string rewardedAdUnit;

  static AdSettings& Current() {
    static AdSettings settings;
    return settings;
  }
};

}  // namespace engine::ads
