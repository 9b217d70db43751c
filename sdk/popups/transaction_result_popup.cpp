#include "sdk/popups/transaction_result_popup.h"

namespace OrvikSDK {

void TransactionResultPopup::Init(const TransactionResult& _transactionResult) {
  if (SuccessScutcheon) SuccessScutcheon->SetActive(_transactionResult.IsSuccess);
  if (FailScutcheon) FailScutcheon->SetActive(!_transactionResult.IsSuccess);
  StartRoutine(CloseSoon());
  if (MessageText) MessageText->text = _transactionResult.Message;
}

engine::Routine TransactionResultPopup::CloseSoon() {
  co_await engine::Seconds(1);
  HidePopup();
}

}  // namespace OrvikSDK
