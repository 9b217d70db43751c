/*
 * Runs a payment confirmation as a small state machine, with UpdateStatus as the one place that
 * changes Status and the widgets together. Init fills the texts and starts in Ready; Confirm moves
 * to Waiting and runs the caller's action. The popup does not learn the outcome by itself: someone
 * must report it through UpdateStatus or ChangeStatus1. Success closes the popup after a delay,
 * while failure leads back to Ready for another try.
 */
#include "sdk/popups/confirmation_popup.h"

#include "engine/core/scene_object.h"
#include "sdk/manager/orvik_sdk_manager.h"

namespace OrvikSDK {
namespace {

void SetShown(const engine::Ref<engine::Image>& ref, bool shown) {
  if (engine::Image* image = ref.Get()) image->Object().SetActive(shown);
}

// A null `text` keeps the old caption, which Waiting uses because it hides the caption anyway.
void SetCaption(const engine::Ref<engine::Text>& ref, bool shown, const char* text) {
  engine::Text* caption = ref.Get();
  if (!caption) return;
  caption->Object().SetActive(shown);
  if (text) caption->text = text;
}

void SetText(const engine::Ref<engine::Text>& ref, std::string text) {
  if (engine::Text* label = ref.Get()) label->text = std::move(text);
}

}  // namespace

bool ConfirmationPopup::Init(const Confirmation& confirmation, std::function<void()> cancel,
                             std::function<void()> confirm) {
  UpdateStatus(TransactionStatus::Ready);
  cancelAction = std::move(cancel);
  confirmAction = std::move(confirm);
  SetText(ApplicationTitle, confirmation.ApplicationName);
  SetText(ToText, confirmation.To);
  SetText(TypeText, ProcessTypeName(confirmation.Type));
  SetText(DescriptionText, confirmation.Description);
  SetText(CurrencyText, CurrencyTypeName(confirmation.Currency));
  SetText(AmountText, FormatAmount(confirmation.Amount));
  return true;
}

void ConfirmationPopup::Confirm() {
  // A second press finds Status at Waiting and is ignored, so one attempt runs the action once.
  if (Status != TransactionStatus::Ready) return;
  // Set before the action runs: an action that reports its result at once would otherwise have it
  // overwritten by Waiting.
  UpdateStatus(TransactionStatus::Waiting);
  if (confirmAction) confirmAction();
}

void ConfirmationPopup::Cancel() {
  // Once the confirm action has started, the popup stays until a result arrives.
  if (Status == TransactionStatus::Waiting) return;
  if (cancelAction) cancelAction();
  HidePopup();
}

void ConfirmationPopup::ChangeStatus1() {
  UpdateStatus(TransactionStatus::Successful);
}

void ConfirmationPopup::UpdateStatus(TransactionStatus _status) {
  Status = _status;
  switch (_status) {
    case TransactionStatus::Ready:
      SetShown(WaitingImage, false);
      SetCaption(ConfirmButtonText, true, "Confirm");
      break;
    case TransactionStatus::Waiting:
      SetShown(WaitingImage, true);
      SetCaption(ConfirmButtonText, false, nullptr);
      break;
    case TransactionStatus::Successful:
      SetShown(WaitingImage, false);
      SetCaption(ConfirmButtonText, true, "Success");
      // Tells the listeners of the SDK-wide event right away, not when the popup closes.
      OrvikSDKManager::Instance()->UpdateData.Invoke();
      StartRoutine(CloseAfterSuccess());
      break;
    case TransactionStatus::Failure:
      SetShown(WaitingImage, false);
      SetCaption(ConfirmButtonText, true, "Wrong");
      // Status stays Failure during the wait, so Confirm does nothing until Ready returns.
      StartRoutine(ReadyAfterFailure());
      break;
    // Closes without running either callback.
    case TransactionStatus::Destroy:
      HidePopup();
      break;
  }
}

engine::Routine ConfirmationPopup::CloseAfterSuccess() {
  // The waits count game time, so they stand still while a status popup holds the time scale at
  // zero.
  co_await engine::Seconds(1);
  co_await engine::Seconds(1);
  HidePopup();
}

engine::Routine ConfirmationPopup::ReadyAfterFailure() {
  co_await engine::Seconds(1);
  UpdateStatus(TransactionStatus::Ready);
}

}  // namespace OrvikSDK
