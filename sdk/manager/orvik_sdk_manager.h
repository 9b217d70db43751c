// The SDK manager: the canvas every SDK popup is placed on, the settings asset, the one status
// popup, and three game-wide events. Kept across scene changes.
#pragma once

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "sdk/manager/orvik_sdk_settings.h"
#include "sdk/manager/singleton.h"

namespace OrvikSDK {

class OrvikSDKManager : public Singleton<OrvikSDKManager> {
 public:
  engine::Ref<engine::SceneObject> OrvikCanvas;  // parent of every SDK popup copy
  engine::Template StatusPopup;                  // template holding a StatusPopup component
  engine::Ref<engine::SceneObject> statusPopup;  // the status popup now shown

  engine::Event<> OnGameStart;
  engine::Event<> OnGameExit;
  engine::Event<> UpdateData;

  // Looked up by its resource path on every read; the resource cache returns the same asset.
  // Never null: a missing or malformed asset is logged and an empty one is used.
  static OrvikSDKSettings& orvikSDKSettings();

  void OnCreate() override;
};

}  // namespace OrvikSDK
