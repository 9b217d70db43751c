/*
 * Fills the settings from their JSON asset and answers lookups on them. Read turns the currency
 * and status names into enum values through the two helpers, which throw an AssetError for a name
 * they do not know. FindStatus then searches the list that Read filled.
 */
#include "sdk/manager/orvik_sdk_settings.h"

namespace OrvikSDK {
namespace {

// The match is exact and case-sensitive: "Maintenance" is accepted, "maintenance" throws. A new
// enumerator needs a line here before the asset can use it.
StatusTypes StatusFromName(const engine::AssetReader& r, const std::string& name) {
  if (name == "None") return StatusTypes::None;
  if (name == "NoConnection") return StatusTypes::NoConnection;
  if (name == "UpdateGameVersion") return StatusTypes::UpdateGameVersion;
  if (name == "UpdateSDKVersion") return StatusTypes::UpdateSDKVersion;
  if (name == "Maintenance") return StatusTypes::Maintenance;
  throw engine::AssetError(r.File(), "StatusTypes", "unknown status \"" + name + "\"");
}

CurrencyType CurrencyFromName(const engine::AssetReader& r, const std::string& name) {
  if (name == "Coin") return CurrencyType::Coin;
  if (name == "XP") return CurrencyType::XP;
  throw engine::AssetError(r.File(), "currencyType", "unknown currency \"" + name + "\"");
}

}  // namespace

std::string OrvikSDKSettings::LauncherScheme() const {
  // In the default link "://" starts at index 17, so the first 17 characters are returned. A link
  // without "://" gives an empty string.
  auto end = OrvikLauncherGameLink.find("://");
  return end == std::string::npos ? std::string() : OrvikLauncherGameLink.substr(0, end);
}

const StatusContainer* OrvikSDKSettings::FindStatus(StatusTypes type) const {
  // With duplicate entries the earlier one wins. The pointer refers into statusDatas and is valid
  // only until that list changes.
  for (const auto& s : statusDatas) {
    if (s.StatusTypes == type) return &s;
  }
  return nullptr;
}

void OrvikSDKSettings::Read(const engine::AssetReader& r) {
  r.Require("MainSceneName", MainSceneName);
  r.Read("OrvikLauncherBundleID", OrvikLauncherBundleID);
  r.Read("OrvikLauncherGameLink", OrvikLauncherGameLink);
  r.Read("GameTitle", GameTitle);
  r.Require("GameSlug", GameSlug);
  r.Read("GameImage", GameImage);
  r.Read("PublisherTitle", PublisherTitle);
  r.ReadList("Currencies", Currencies, [](const engine::AssetReader& e, Currency& out) {
    std::string type;
    e.Require("currencyType", type);
    out.currencyType = CurrencyFromName(e, type);
    e.Read("image", out.image);
  });
  r.ReadList("statusDatas", statusDatas, [](const engine::AssetReader& e, StatusContainer& out) {
    std::string type;
    e.Require("StatusTypes", type);
    out.StatusTypes = StatusFromName(e, type);
    // The texts sit in a nested object. No action is read, so statusButtonAction stays empty here
    // and ShowStatusPopup supplies it.
    engine::AssetReader data = e.Child("StatusData");
    data.Read("statusSprite", out.StatusData.statusSprite);
    data.Read("statusTitle", out.StatusData.statusTitle);
    data.Read("statusDescription", out.StatusData.statusDescription);
    data.Read("statusButtonTitle", out.StatusData.statusButtonTitle);
  });
}

}  // namespace OrvikSDK
