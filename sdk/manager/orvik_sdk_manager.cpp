#include "sdk/manager/orvik_sdk_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace OrvikSDK {

OrvikSDKSettings& OrvikSDKManager::orvikSDKSettings() {
  if (auto* settings = engine::Resources::Load<OrvikSDKSettings>(OrvikSDKSettings::kResourcePath))
    return *settings;
  // Registered under the same path so the error is logged once, not on every read.
  return engine::Resources::Register(OrvikSDKSettings::kResourcePath, OrvikSDKSettings{});
}

void OrvikSDKManager::OnCreate() {
  GetWorld().KeepAcrossScenes(Object());
  UpdateData.Invoke();
}

}  // namespace OrvikSDK
