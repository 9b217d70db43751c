// The manager's test popup lives with the payment popups it opens.
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/popups/orvik_pay.h"

namespace OrvikSDK {

void OrvikSDKManager::ShowPopup() {
  if (engine::SceneObject* open = testPopup_.Get(); open && !open->IsPendingDestroy()) return;
  Confirmation confirmation(ProcessType::GamePurchase, "asdf", CurrencyType::Coin, 50);
  ConfirmationPopupV2* popup = OrvikPay::ConfirmationPopup(
      confirmation, [] {}, [] {});
  testPopup_ = popup != nullptr ? &popup->Object() : nullptr;
}

}  // namespace OrvikSDK
