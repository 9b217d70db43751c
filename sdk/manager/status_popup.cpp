/*
 * Fills the status popup's widgets and stops game time while such popups are up. Each popup
 * remembers whether it holds time, and a count shared by them all decides when the time scale
 * really changes. ShowPopup takes the hold and deactivation gives it back.
 */
#include "sdk/manager/status_popup.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/device_services.h"
#include "sdk/manager/sdk_types.h"

namespace OrvikSDK {
namespace {

// The count belongs to one world; a new world (a test, a restart) starts from none.
struct TimeHold {
  const engine::World* world = nullptr;
  int popups = 0;
};

TimeHold& Hold() {
  static TimeHold hold;
  const engine::World* current = engine::World::CurrentOrNull();
  if (hold.world != current) hold = {current, 0};
  return hold;
}

}  // namespace

int StatusPopup::PopupsHoldingTime() {
  return Hold().popups;
}

void StatusPopup::ShowPopup(const Variables& variables) {
  if (variables.empty() || !variables.front().has_value()) return;
  // The pointer form of any_cast returns null on a type mismatch instead of throwing.
  const auto* data = std::any_cast<StatusData>(&variables.front());
  if (!data) {
    engine::log::Error("status popup: the first value is not a status description");
    return;
  }
  if (engine::Image* image = Image.Get()) image->sprite = data->statusSprite;
  if (engine::Text* title = TitleText.Get()) title->text = data->statusTitle;
  if (engine::Text* description = DescriptionText.Get()) description->text = data->statusDescription;
  if (engine::Button* button = ActionButton.Get()) {
    if (auto* caption = button->Object().GetComponentInChildren<engine::Text>(true))
      caption->text = data->statusButtonTitle;
    // The action is captured by value because the click comes after `variables` may be gone.
    // Calling an empty std::function would throw, hence the test inside.
    button->onClick.AddListener([action = data->statusButtonAction] {
      if (action) action();
    });
  }
  HoldTime();
}

void StatusPopup::OnQuit() {
  engine::DeviceServices::Current().Quit();
}

void StatusPopup::OnDeactivate() {
  ReleaseTime();
}

void StatusPopup::HoldTime() {
  if (holdingTime_) return;
  holdingTime_ = true;
  // Only the step from 0 to 1 changes the scale, for example from 1 to 0. When a replacement shows
  // before the old popup goes, the count runs 1, 2, 1 and the scale stays put.
  if (Hold().popups++ == 0) GetWorld().SetTimeScale(GetWorld().Time().timeScale - 1);
}

void StatusPopup::ReleaseTime() {
  if (!holdingTime_) return;
  holdingTime_ = false;
  TimeHold& hold = Hold();
  // The count may have restarted at 0 for a new world; the first test keeps it from going
  // negative.
  if (hold.popups > 0 && --hold.popups == 0) GetWorld().SetTimeScale(GetWorld().Time().timeScale + 1);
}

}  // namespace OrvikSDK
