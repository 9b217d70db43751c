// The ad members of the deployment settings file:
//
//   "AdSdkKey"          the ad network's SDK key (a secret: never logged)
//   "RewardedAdUnit"    the rewarded ad unit
//   "TestAdFillRate"    local test ads: the share of loads that get an ad (0..1, default 1)
//   "TestAdLoadSeconds" local test ads: seconds from a load to its answer (default 0.5)
//   "TestAdSeconds"     local test ads: the length of an ad (default 5)
#pragma once

#include "app/config/deployment_settings.h"
#include "engine/ads/local_test_ads.h"

namespace app {

// Hands the key and the unit to the ad layer (empty when the file has none).
void ApplyAdSettings(const DeploymentSettings& settings);
// The local test network's behaviour; a member that is not a number is logged and ignored.
engine::ads::LocalTestAdOptions TestAdOptionsFrom(const DeploymentSettings& settings);

}  // namespace app
