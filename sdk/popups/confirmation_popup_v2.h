// The payment confirmation popup: what is bought, the game's and the currency's pictures and the
// price, a Pay button and a cancel button.
//
//   state        waiting indicator  confirm caption     also
//   Ready        hidden             "Pay"
//   Waiting      shown              hidden
//   Successful   hidden             "Success"           UpdateData, the closing animation, show sound
//   Failure      hidden             "Pay"               stored as Ready at once: pay again or cancel
//   Destroy      -                  -                   the popup goes at the end of the frame
//
// Pay works only in Ready; cancel in every state but Waiting. The closing animation ends by
// removing the popup; once it has begun, the buttons do nothing more.
#pragma once

#include <functional>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/manager/popup_base.h"
#include "sdk/popups/pay_types.h"

namespace OrvikSDK {

class ConfirmationPopupV2 : public PopupBase {
 public:
  engine::Ref<engine::Text> ApplicationTitle;
  engine::Ref<engine::Text> DescriptionText;
  engine::Ref<engine::Image> CurrencyImage;
  engine::Ref<engine::Image> GameImage;
  engine::Ref<engine::Text> PriceText;
  TransactionStatus Status = TransactionStatus::Ready;
  engine::Ref<engine::Image> WaitingImage;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> ConfirmButtonText;
  std::function<void()> cancelAction;
  std::function<void()> confirmAction;
  std::string ShowSound;
  std::string PaySound;
  std::string CongratsSound;
  engine::Ref<engine::AudioSource> audioSource;

  bool Init(const Confirmation& confirmation, std::function<void()> cancel, std::function<void()> confirm);
  void Confirm();
  void Cancel();
  void ChangeStatus1();
  void UpdateStatus(TransactionStatus _status);
  void PlayShowSound();
  void PlayPaySound();
  void PlayCongratsSound();

  void OnCreate() override;
  bool IsClosing() const { return closing_; }

 private:
  void PlayClip(const std::string& clip);
  void StartClosing();
  bool closing_ = false;
};

}  // namespace OrvikSDK
