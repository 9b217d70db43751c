// The SDK's settings asset, at the resource path "Datas/OrvikSDKSettings". Texts, pictures and the
// status popups' contents come from the JSON file; the popup templates are set by the code that
// builds the first scene (templates are recipes in code).
#pragma once

#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/template.h"
#include "sdk/manager/sdk_types.h"

namespace OrvikSDK {

struct OrvikSDKSettings {
  static constexpr const char* kResourcePath = "Datas/OrvikSDKSettings";

  std::string MainSceneName;
  std::string OrvikLauncherBundleID = "com.orvik.orviklauncher";
  std::string OrvikLauncherGameLink = "com.orviklauncher://gamedetail/{game_id}";
  engine::Template ConfirmationPopup;
  engine::Template TransactionResultPopup;
  std::string GameTitle;
  std::string GameSlug;
  std::vector<Currency> Currencies;
  std::string GameImage;  // picture key
  std::vector<StatusContainer> statusDatas;
  std::string PublisherTitle;

  // The launcher's page in the platform's app store.
  std::string OrvikLauncherURL() const { return "market://details?id=" + OrvikLauncherBundleID; }
  // The scheme of the launcher's own links ("com.orviklauncher" for the default game link).
  std::string LauncherScheme() const;
  // The first entry for `type`, or nullptr.
  const StatusContainer* FindStatus(StatusTypes type) const;

  void Read(const engine::AssetReader& reader);
};

}  // namespace OrvikSDK
