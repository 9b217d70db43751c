/*
 * Runs one payment confirmation from opening to removal. Init stores the caller's two actions and
 * fills the texts and pictures; after that Confirm and Cancel answer the player, and the caller
 * reports the outcome through UpdateStatus. UpdateStatus keeps the Status member and the
 * animator's "Status" parameter in step. Closing takes two steps: StartClosing sets a trigger, and
 * the clip's last event comes back through the handler from OnCreate, which calls HidePopup.
 */
#include "sdk/popups/confirmation_popup_v2.h"

#include "sdk/manager/orvik_sdk_manager.h"

namespace OrvikSDK {
namespace {

void SetShown(const engine::Ref<engine::Image>& ref, bool shown) {
  if (engine::Image* image = ref.Get()) image->Object().SetActive(shown);
}

// A null text leaves the old caption in place: Waiting only hides it, and the next state writes
// its own words.
void SetCaption(const engine::Ref<engine::Text>& ref, bool shown, const char* text) {
  engine::Text* caption = ref.Get();
  if (!caption) return;
  caption->Object().SetActive(shown);
  if (text) caption->text = text;
}

void SetText(const engine::Ref<engine::Text>& ref, const std::string& text) {
  if (engine::Text* label = ref.Get()) label->text = text;
}

void SetStatusParameter(const engine::Ref<engine::Animator>& ref, TransactionStatus status) {
  if (engine::Animator* animator = ref.Get()) animator->SetInteger("Status", static_cast<int>(status));
}

}  // namespace

void ConfirmationPopupV2::OnCreate() {
  // The animation's moments: the congratulation sound, and the end of the closing.
  if (engine::Animator* clips = animator.Get()) {
    clips->useUnscaledTime = true;  // popups show while the game is stopped
    clips->onEvent = [this](std::string_view event) {
      if (event == "PlayCongratsSound") PlayCongratsSound();
      if (event == "HidePopup") HidePopup();
    };
  }
}

bool ConfirmationPopupV2::Init(const Confirmation& confirmation, std::function<void()> cancel,
                               std::function<void()> confirm) {
  UpdateStatus(TransactionStatus::Ready);
  // Needed before PlayShowSound, since PlayClip returns silently while there is no source.
  audioSource = Object().GetComponentInChildren<engine::AudioSource>(true);
  PlayShowSound();
  cancelAction = std::move(cancel);
  confirmAction = std::move(confirm);
  SetText(ApplicationTitle, confirmation.ApplicationName);
  SetText(DescriptionText, confirmation.Description);
  const OrvikSDKSettings& settings = OrvikSDKManager::orvikSDKSettings();
  if (engine::Image* currencyImage = CurrencyImage.Get()) {
    // Cleared first, so a picture already set in the template cannot stand in for a currency that
    // has no match. The first match wins.
    currencyImage->sprite.clear();
    for (const Currency& currency : settings.Currencies) {
      if (currency.currencyType == confirmation.Currency) {
        currencyImage->sprite = currency.image;
        break;
      }
    }
    // No picture for a currency the settings do not know: the slot stays empty.
    currencyImage->Object().SetActive(!currencyImage->sprite.empty());
  }
  if (engine::Image* gameImage = GameImage.Get()) gameImage->sprite = settings.GameImage;
  SetText(PriceText, FormatAmount(confirmation.Amount));
  return true;
}

void ConfirmationPopupV2::Confirm() {
  // A second press finds Waiting here and returns, so one payment runs confirmAction once.
  if (closing_ || Status != TransactionStatus::Ready) return;
  PlayPaySound();
  // Waiting is set before the action runs. An action that reports its result at once would
  // otherwise have that result overwritten by Waiting.
  UpdateStatus(TransactionStatus::Waiting);
  if (confirmAction) confirmAction();
}

void ConfirmationPopupV2::Cancel() {
  if (closing_ || Status == TransactionStatus::Waiting) return;
  PlayShowSound();
  if (cancelAction) cancelAction();
  StartClosing();
}

void ConfirmationPopupV2::ChangeStatus1() {
  UpdateStatus(TransactionStatus::Successful);
}

void ConfirmationPopupV2::UpdateStatus(TransactionStatus _status) {
  Status = _status;
  // Set before the switch, because Successful triggers the closing inside it and the animator
  // picks the closing clip by this value.
  SetStatusParameter(animator, _status);
  switch (_status) {
    case TransactionStatus::Ready:
      SetShown(WaitingImage, false);
      SetCaption(ConfirmButtonText, true, "Pay");
      break;
    case TransactionStatus::Waiting:
      SetShown(WaitingImage, true);
      SetCaption(ConfirmButtonText, false, nullptr);
      break;
    case TransactionStatus::Successful:
      SetShown(WaitingImage, false);
      SetCaption(ConfirmButtonText, true, "Success");
      // Listeners run while closing_ is still false, before the closing trigger is set.
      OrvikSDKManager::Instance()->UpdateData.Invoke();
      StartClosing();
      PlayShowSound();
      break;
    case TransactionStatus::Failure:
      SetShown(WaitingImage, false);
      SetCaption(ConfirmButtonText, true, "Pay");
      // The animator gets 3 and then 0 within this call, and Status ends as Ready, so Confirm
      // accepts another press.
      Status = TransactionStatus::Ready;
      SetStatusParameter(animator, Status);
      break;
    case TransactionStatus::Destroy:
      HidePopup();
      break;
  }
}

void ConfirmationPopupV2::StartClosing() {
  if (closing_) return;
  // Latched before the trigger and not reset here, so a second call cannot trigger the closing
  // again.
  closing_ = true;
  if (engine::Animator* clips = animator.Get())
    clips->SetTrigger("Close");
  else
    HidePopup();  // a popup without its animation still goes away
}

void ConfirmationPopupV2::PlayShowSound() {
  PlayClip(ShowSound);
}
void ConfirmationPopupV2::PlayPaySound() {
  PlayClip(PaySound);
}
void ConfirmationPopupV2::PlayCongratsSound() {
  PlayClip(CongratsSound);
}

void ConfirmationPopupV2::PlayClip(const std::string& clip) {
  engine::AudioSource* source = audioSource.Get();
  if (!source) return;
  source->clip = clip;
  source->Play();
}

}  // namespace OrvikSDK
