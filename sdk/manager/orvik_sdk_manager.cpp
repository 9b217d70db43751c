/*
 * Owns the SDK's single status popup and its access to the settings asset. ShowStatusPopup looks
 * the contents up in the settings, attaches the caller's action, removes the popup still shown,
 * then places a new copy under the canvas and passes it the data. Both lookup and creation can
 * fail, and then the error is logged and no popup is filled.
 */
#include "sdk/manager/orvik_sdk_manager.h"

#include "sdk/manager/developer_keys.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "sdk/manager/status_popup.h"

namespace OrvikSDK {
namespace {

// Used for the error text only; "?" covers a value outside the enumerators.
const char* StatusName(StatusTypes type) {
  switch (type) {
    case StatusTypes::None:
      return "None";
    case StatusTypes::NoConnection:
      return "NoConnection";
    case StatusTypes::UpdateGameVersion:
      return "UpdateGameVersion";
    case StatusTypes::UpdateSDKVersion:
      return "UpdateSDKVersion";
    case StatusTypes::Maintenance:
      return "Maintenance";
  }
  return "?";
}

}  // namespace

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

void OrvikSDKManager::EveryFrame() {
  // GetKey is asked every frame, so a held key calls ShowPopup repeatedly and that method must
  // tolerate it.
  if (DeveloperKeys::Enabled() && engine::Input::GetKey("B")) ShowPopup();
}

void OrvikSDKManager::ShowStatusPopup(StatusTypes statusType, std::function<void()> action) {
  const StatusContainer* container = orvikSDKSettings().FindStatus(statusType);
  if (!container) {
    engine::log::Error("status popup {}: the SDK settings hold no contents for it", StatusName(statusType));
    return;
  }
  // A copy, because orvikSDKSettings() returns the shared asset: setting the action through it
  // would leave this caller's callback in the settings.
  StatusData data = container->StatusData;
  data.statusButtonAction = std::move(action);

  // Must come before the new popup is stored, since HideStatusPopup clears statusPopup.
  if (statusPopup) HideStatusPopup();
  engine::SceneObject* popup = CreateStatusPopup();
  if (!popup) return;
  statusPopup = popup;
  auto* component = popup->GetComponentInChildren<OrvikSDK::StatusPopup>(true);
  if (!component) {
    engine::log::Error("status popup: the template has no StatusPopup component");
    return;
  }
  // The popup casts the value back to exactly StatusData, so wrapping another type here would show
  // nothing but an error.
  component->ShowPopup({std::any(std::move(data))});
}

void OrvikSDKManager::HideStatusPopup() {
  if (engine::SceneObject* shown = statusPopup.Get()) GetWorld().Destroy(shown);
  statusPopup = nullptr;
}

engine::SceneObject* OrvikSDKManager::CreateStatusPopup() {
  engine::SceneObject* canvas = OrvikCanvas.Get();
  if (!canvas || !StatusPopup.IsSet()) {
    engine::log::Error("status popup: the SDK manager has no canvas or no popup template");
    return nullptr;
  }
  return &GetWorld().Instantiate(StatusPopup, &canvas->transform);
}

}  // namespace OrvikSDK
