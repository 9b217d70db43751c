/*
 * Shows one payment result and then closes itself through a timed routine.
 */
#include "sdk/popups/transaction_result_popup.h"

namespace OrvikSDK {

void TransactionResultPopup::Init(const TransactionResult& _transactionResult) {
  if (engine::SceneObject* success = SuccessScutcheon.Get()) success->SetActive(_transactionResult.IsSuccess);
  if (engine::SceneObject* fail = FailScutcheon.Get()) fail->SetActive(!_transactionResult.IsSuccess);
  // The routine takes no arguments, so it holds no reference to the result, which may be gone when
  // the wait ends.
  StartRoutine(CloseSoon());
  if (engine::Text* message = MessageText.Get()) message->text = _transactionResult.Message;
}

engine::Routine TransactionResultPopup::CloseSoon() {
  co_await engine::Seconds(1);
  HidePopup();
}

}  // namespace OrvikSDK
