/*
 * Carries the ad members from the loaded settings' untyped texts to the ad layer. The key and unit
 * go into the shared AdSettings object, while the test numbers are parsed into a returned options
 * value.
 */
#include "app/config/ad_settings.h"

#include <charconv>
#include <string>

#include "engine/core/log.h"

namespace app {

namespace {

std::string Member(const DeploymentSettings& settings, const char* name) {
  auto it = settings.others.find(name);
  return it == settings.others.end() ? std::string() : it->second;
}

void ReadNumber(const DeploymentSettings& settings, const char* name, double& value, double low,
                double high) {
  // An absent or empty member keeps the default without a warning.
  const std::string text = Member(settings, name);
  if (text.empty()) return;
  double parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The whole text must be consumed: "0.5s" stops at the s and is refused, as is a fill rate of
  // 1.5. The value is not touched, so the warning names the default that stays in force.
  if (error != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high) {
    engine::log::Warning("deployment settings: \"{}\" must be a number from {} to {}; using {}", name, low,
                         high, value);
    return;
  }
  value = parsed;
}

}  // namespace

void ApplyAdSettings(const DeploymentSettings& settings) {
  engine::ads::AdSettings& ads = engine::ads::AdSettings::Current();
  ads.sdkKey = Member(settings, "AdSdkKey");
  ads.rewardedAdUnit = Member(settings, "RewardedAdUnit");
}

engine::ads::LocalTestAdOptions TestAdOptionsFrom(const DeploymentSettings& settings) {
  engine::ads::LocalTestAdOptions options;
  ReadNumber(settings, "TestAdFillRate", options.fillRate, 0, 1);
  ReadNumber(settings, "TestAdLoadSeconds", options.loadSeconds, 0, 600);
  ReadNumber(settings, "TestAdSeconds", options.adSeconds, 0, 600);
  return options;
}

}  // namespace app
