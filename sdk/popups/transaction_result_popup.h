// The short-lived result of a payment: a success or a failure emblem and a message; it closes
// itself one second of game time after it opened (so it waits while the game is stopped).
#pragma once

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "sdk/manager/popup_base.h"
#include "sdk/popups/pay_types.h"

namespace OrvikSDK {

class TransactionResultPopup : public PopupBase {
 public:
  engine::Ref<engine::SceneObject> SuccessScutcheon;
  engine::Ref<engine::SceneObject> FailScutcheon;
  engine::Ref<engine::Text> MessageText;

  void Init(const TransactionResult& _transactionResult);

 private:
  engine::Routine CloseSoon();
};

}  // namespace OrvikSDK
