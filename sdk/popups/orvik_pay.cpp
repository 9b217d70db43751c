/*
 * Opens the payment popups from the templates in the SDK settings. Both entry points go through
 * Open, which makes the copy and finds its component, and then hand the caller's data to that
 * popup's Init. Only the confirmation is remembered, so that its status can be changed later.
 */
#include "sdk/popups/orvik_pay.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/manager/orvik_sdk_manager.h"

namespace OrvikSDK {
namespace {

// A copy of `tmpl` under the SDK canvas, and its component T.
template <class T>
T* Open(const engine::Template& tmpl, const char* what) {
  OrvikSDKManager* manager = OrvikSDKManager::Instance();
  engine::SceneObject* canvas = manager->OrvikCanvas.Get();
  // Checked before anything is created, so this failure leaves no copy behind.
  if (!canvas || !tmpl.IsSet()) {
    engine::log::Error("{}: the SDK has no canvas or no template for it", what);
    return nullptr;
  }
  engine::SceneObject& copy = manager->GetWorld().Instantiate(tmpl, &canvas->transform);
  T* popup = copy.GetComponentInChildren<T>(true);
  if (!popup) engine::log::Error("{}: the template has no popup component", what);
  return popup;
}

}  // namespace

ConfirmationPopupV2* OrvikPay::ConfirmationPopup(const Confirmation& confirmation,
                                                 std::function<void()> cancel,
                                                 std::function<void()> confirm) {
  auto* popup =
      Open<ConfirmationPopupV2>(OrvikSDKManager::orvikSDKSettings().ConfirmationPopup, "confirmation popup");
  // An attempt that fails leaves CurrentConfirmationPopup as it was.
  if (!popup) return nullptr;
  // Stored before Init, so code reached from Init already finds this popup as the current one.
  CurrentConfirmationPopup = popup;
  popup->Init(confirmation, std::move(cancel), std::move(confirm));
  return popup;
}

OrvikSDK::TransactionResultPopup* OrvikPay::TransactionResultPopup(
    const TransactionResult& transactionResult) {
  auto* popup = Open<OrvikSDK::TransactionResultPopup>(
      OrvikSDKManager::orvikSDKSettings().TransactionResultPopup, "transaction result popup");
  if (popup) popup->Init(transactionResult);
  return popup;
}

}  // namespace OrvikSDK
