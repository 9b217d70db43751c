// The manager's test popup lives with the payment popups it opens.
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/popups/orvik_pay.h"

namespace OrvikSDK {

void OrvikSDKManager::ShowPopup() {
  Confirmation confirmation(ProcessType::GamePurchase, "asdf", CurrencyType::Coin, 50);
  OrvikPay::ConfirmationPopup(
      confirmation, [] {}, [] {});
}

}  // namespace OrvikSDK
