// The SDK manager: the canvas every SDK popup is placed on, the settings asset, the one status
// popup, and three game-wide events. Kept across scene changes.
#pragma once

#include <functional>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "sdk/manager/orvik_sdk_settings.h"
#include "sdk/manager/sdk_types.h"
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

  // Replaces the status popup now shown (if any) by one for `statusType` whose button runs
  // `action`. A type the settings hold no contents for is logged as an error and shows nothing.
  void ShowStatusPopup(StatusTypes statusType, std::function<void()> action);
  void HideStatusPopup();
  // A new copy of the StatusPopup template under OrvikCanvas (nullptr, logged, when either is unset).
  engine::SceneObject* CreateStatusPopup();
  // A test payment confirmation whose buttons do nothing, unless one is up already (holding the
  // development key B keeps one open; it never stacks).
  void ShowPopup();

  void OnCreate() override;
  void EveryFrame() override;

 private:
  engine::Ref<engine::SceneObject> testPopup_;  // the test confirmation now up, if any
};

}  // namespace OrvikSDK
