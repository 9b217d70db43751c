// The status popup (no network, update needed, maintenance): a picture, a title, a description and
// one button whose action the caller gives. The game stands still while any status popup is up:
// the first popup to show lowers the time scale by one and the last one to go raises it again, so
// replacing one popup by another keeps the game stopped throughout.
#pragma once

#include "engine/core/handle.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/manager/popup_base.h"

namespace OrvikSDK {

class StatusPopup : public PopupBase {
 public:
  engine::Ref<engine::Image> Image;
  engine::Ref<engine::Text> TitleText;
  engine::Ref<engine::Text> DescriptionText;
  engine::Ref<engine::Button> ActionButton;  // its caption is a Text among its children

  // The first element is the StatusData to show; nothing happens when it is missing.
  void ShowPopup(const Variables& variables) override;
  // Quits the app (for a button).
  void OnQuit();

  void OnDeactivate() override;

  // How many status popups hold the game stopped right now (in the current world).
  static int PopupsHoldingTime();

 private:
  void HoldTime();
  void ReleaseTime();
  bool holdingTime_ = false;
};

}  // namespace OrvikSDK
