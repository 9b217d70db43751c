/*
 * Passes a press on to the running login flow, or just logs a warning when there is none; hiding
 * and showing switch the whole scene object.
 */
#include "sdk/login/back_to_orvik_button.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "sdk/login/process_deep_link_mngr.h"

namespace OrvikSDK {

void BackToOrvikButton::Do() {
  if (ProcessDeepLinkMngr* login = ProcessDeepLinkMngr::Instance())
    login->ConnectWithOrvikButton();
  else
    engine::log::Warning("back to the launcher: the login flow is not running");
}

void BackToOrvikButton::Hide() {
  Object().SetActive(false);
}

void BackToOrvikButton::Show() {
  Object().SetActive(true);
}

}  // namespace OrvikSDK
