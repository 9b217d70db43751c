// The desktop build's ad network: a local stand-in that behaves like a rewarded-video SDK. Loads
// take `loadSeconds` of the world's unscaled clock and are filled with the probability `fillRate`;
// a shown ad is a full-screen overlay (art "ad_overlay") that counts `adSeconds` down and has a
// close control. The reward is granted only when the countdown ran to its end; closing earlier
// gives none. The key must be 86 letters and digits and the unit 16 hexadecimal characters, as
// an ad network issues them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ads/ad_network.h"
#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine::ads {

class TestAdOverlay;

struct LocalTestAdOptions {
  double fillRate = 1;       // 0..1: the share of loads that get an ad
  double loadSeconds = 0.5;  // unscaled seconds from a load to its answer
  double adSeconds = 5;      // the ad's length
  double initSeconds = 0.1;  // unscaled seconds from Initialize to its event
};

bool IsValidSdkKey(const std::string& key);
bool IsValidAdUnit(const std::string& unit);

class LocalTestAdNetwork : public AdNetwork {
 public:
  LocalTestAdNetwork(World& world, LocalTestAdOptions options);
  ~LocalTestAdNetwork() override;
  LocalTestAdNetwork(const LocalTestAdNetwork&) = delete;
  LocalTestAdNetwork& operator=(const LocalTestAdNetwork&) = delete;

  void SetSdkKey(const std::string& key) override { key_ = key; }
  void SetUserId(const std::string& userId) override { userId_ = userId; }
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  LocalTestAdOptions& Options() { return options_; }
  int LoadsAsked() const { return loadsAsked_; }
  bool Showing() const { return showing_.has_value(); }
  // The overlay of the ad on screen (null when none is showing).
  TestAdOverlay* Overlay() const;

  // Called by the overlay.
  void OverlayFinished();  // the countdown ran to its end
  void OverlayClicked();
  void OverlayClosed();

 private:
  struct PendingLoad {
    std::string unit;
    double at;
  };
  void Poll();

  World& world_;
  LocalTestAdOptions options_;
  World::HookId hook_ = 0;
  std::string key_, userId_;
  std::optional<double> initAt_;
  bool initialized_ = false;
  std::vector<PendingLoad> loads_;
  std::vector<std::string> ready_;  // units with a loaded ad
  std::optional<std::string> showing_;
  bool rewarded_ = false;
  Ref<SceneObject> overlay_;
  int loadsAsked_ = 0;
};

}  // namespace engine::ads
