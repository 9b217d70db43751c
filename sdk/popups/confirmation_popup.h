// The older confirmation popup, all texts: title and description from its template, then the
// application, the payee, the kind, the description, the currency and the amount. No sounds, no
// animation: success shows "Success" for two seconds of game time and closes; failure shows
// "Wrong" for one second and returns to Ready; cancel closes at once.
#pragma once

#include <functional>

#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/manager/popup_base.h"
#include "sdk/popups/pay_types.h"

namespace OrvikSDK {

class ConfirmationPopup : public PopupBase {
 public:
  engine::Ref<engine::Text> PopupTitleText;
  engine::Ref<engine::Text> PopupDescriptionText;
  engine::Ref<engine::Text> ApplicationTitle;
  engine::Ref<engine::Text> ToText;
  engine::Ref<engine::Text> TypeText;
  engine::Ref<engine::Text> DescriptionText;
  engine::Ref<engine::Text> CurrencyText;
  engine::Ref<engine::Text> AmountText;
  TransactionStatus Status = TransactionStatus::Ready;
  engine::Ref<engine::Image> WaitingImage;
  engine::Ref<engine::Text> ConfirmButtonText;
  std::function<void()> cancelAction;
  std::function<void()> confirmAction;

  bool Init(const Confirmation& confirmation, std::function<void()> cancel, std::function<void()> confirm);
  void Confirm();
  void Cancel();
  void ChangeStatus1();
  void UpdateStatus(TransactionStatus _status);

 private:
  engine::Routine CloseAfterSuccess();
  engine::Routine ReadyAfterFailure();
};

}  // namespace OrvikSDK
