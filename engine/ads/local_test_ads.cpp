/*
 * Simulates an ad network on the world's unscaled clock. Initialisation and loads only record a
 * due time; a poll at the start of the frame answers what is due, so those events do not come from
 * inside the call that asked. Showing an ad takes its unit off the ready list and builds an
 * overlay, whose callbacks return as reward, click and hidden events. The key has to be set before
 * initialising, and a unit has to be loaded before it can be shown.
 */
#include "engine/ads/local_test_ads.h"

#include <algorithm>
#include <cctype>

#include "engine/ads/test_ad_overlay.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"

namespace engine::ads {

bool IsValidSdkKey(const std::string& key) {
  // The lambda takes unsigned char because isalnum is undefined for negative values, which a plain
  // char can hold.
  return key.size() == 86 &&
         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

bool IsValidAdUnit(const std::string& unit) {
  return unit.size() == 16 &&
         std::all_of(unit.begin(), unit.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

LocalTestAdNetwork::LocalTestAdNetwork(World& world, LocalTestAdOptions options)
    : world_(world), options_(options) {
  hook_ = world_.AddFrameStartHook([this] { Poll(); });
}

// The hook captures this, so it has to go first; the world must therefore outlive the network. A
// different network installed since then stays current.
LocalTestAdNetwork::~LocalTestAdNetwork() {
  world_.RemoveFrameStartHook(hook_);
  if (AdNetwork::Current() == this) AdNetwork::Use(nullptr);
}

void LocalTestAdNetwork::Initialize() {
  if (initialized_ || initAt_) return;
  // A refused key leaves initAt_ empty, so Initialize can be called again after another key is
  // set.
  if (!IsValidSdkKey(key_)) {
    log::Error("ads: the ad SDK key is not one the network issues (86 letters and digits); ads stay off");
    return;
  }
  initAt_ = world_.Time().unscaledTime + options_.initSeconds;
}

void LocalTestAdNetwork::LoadRewardedAd(const std::string& adUnitId) {
  ++loadsAsked_;
  loads_.push_back({adUnitId, world_.Time().unscaledTime + options_.loadSeconds});
}

bool LocalTestAdNetwork::IsRewardedAdReady(const std::string& adUnitId) const {
  return initialized_ && !showing_ && std::find(ready_.begin(), ready_.end(), adUnitId) != ready_.end();
}

void LocalTestAdNetwork::ShowRewardedAd(const std::string& adUnitId) {
  auto it = std::find(ready_.begin(), ready_.end(), adUnitId);
  if (!initialized_ || showing_ || it == ready_.end()) {
    OnRewardedDisplayFailed.Invoke({adUnitId, "no ad ready", 0});
    return;
  }
  // One load pays for one show: the unit needs a new load before it is ready again.
  ready_.erase(it);
  showing_ = adUnitId;
  rewarded_ = false;
  TestAdOverlay& overlay = TestAdOverlay::Create(world_, options_.adSeconds);
  overlay.onFinished = [this] { OverlayFinished(); };
  overlay.onClicked = [this] { OverlayClicked(); };
  overlay.onClosed = [this] { OverlayClosed(); };
  overlay_ = &overlay.Object();
  OnRewardedDisplayed.Invoke({adUnitId, "", 0});
  OnRewardedRevenuePaid.Invoke({adUnitId, "", 0.001});
}

TestAdOverlay* LocalTestAdNetwork::Overlay() const {
  SceneObject* object = overlay_.Get();
  return object ? object->GetComponent<TestAdOverlay>() : nullptr;
}

void LocalTestAdNetwork::OverlayFinished() {
  if (!showing_ || rewarded_) return;
  rewarded_ = true;
  OnRewardedReceivedReward.Invoke({*showing_, "", 0});
}

void LocalTestAdNetwork::OverlayClicked() {
  if (showing_) OnRewardedClicked.Invoke({*showing_, "", 0});
}

void LocalTestAdNetwork::OverlayClosed() {
  if (!showing_) return;
  // Copied before the reset destroys the string. State is cleared before the event, so a listener
  // already sees no ad showing.
  AdInfo info{*showing_, "", 0};
  showing_.reset();
  overlay_ = nullptr;
  OnRewardedHidden.Invoke(info);
}

void LocalTestAdNetwork::Poll() {
  const double now = world_.Time().unscaledTime;
  if (initAt_ && now >= *initAt_) {
    initAt_.reset();
    initialized_ = true;
    OnInitialized.Invoke();
  }
  // Answers are taken out first: a listener may ask for the next load at once.
  std::vector<PendingLoad> due;
  for (auto it = loads_.begin(); it != loads_.end();) {
    // Like a phone SDK, a load asked for during initialisation waits for it.
    if (now >= it->at && !initAt_) {
      due.push_back(*it);
      it = loads_.erase(it);
    } else {
      ++it;
    }
  }
  for (const PendingLoad& load : due) {
    // Reached when Initialize was not called or refused the key, since a pending initialisation
    // holds loads back.
    if (!initialized_) {
      OnRewardedLoadFailed.Invoke({load.unit, "the ad network is not initialised", 0});
    } else if (!IsValidAdUnit(load.unit)) {
      OnRewardedLoadFailed.Invoke({load.unit, "unknown ad unit", 0});
    } else if (options_.fillRate < 1 && Random::Value() >= options_.fillRate) {
      OnRewardedLoadFailed.Invoke({load.unit, "no fill", 0});
    } else {
      // Two loads of one unit both report success but leave a single entry, good for one show.
      if (std::find(ready_.begin(), ready_.end(), load.unit) == ready_.end()) ready_.push_back(load.unit);
      OnRewardedLoaded.Invoke({load.unit, "", 0});
    }
  }
}

}  // namespace engine::ads
