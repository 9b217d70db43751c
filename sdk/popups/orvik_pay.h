// The entry to the payment popups. A caller opens a confirmation, runs its transaction from the
// confirm action, then opens a result popup and moves CurrentConfirmationPopup to Successful,
// Failure or Destroy. Both popups are copies of the SDK settings' templates on the SDK canvas.
#pragma once

#include <functional>

#include "engine/core/handle.h"
#include "sdk/popups/confirmation_popup_v2.h"
#include "sdk/popups/pay_types.h"
#include "sdk/popups/transaction_result_popup.h"

namespace OrvikSDK {

class OrvikPay {
 public:
  OrvikPay() = delete;

  // The confirmation popup opened last (empty once it is gone).
  static inline engine::Ref<ConfirmationPopupV2> CurrentConfirmationPopup;

  // nullptr (logged) when the template or the canvas is missing.
  static ConfirmationPopupV2* ConfirmationPopup(const Confirmation& confirmation,
                                                std::function<void()> cancel, std::function<void()> confirm);
  static OrvikSDK::TransactionResultPopup* TransactionResultPopup(const TransactionResult& transactionResult);
};

}  // namespace OrvikSDK
