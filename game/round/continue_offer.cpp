// The continue offer's ways back into the round: paying the price in backend coins through the
// SDK's payment popup, watching a rewarded ad, and the countdown running out.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/device/haptics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "game/common/scene_names.h"
#include "game/data/pref_keys.h"
#include "game/round/ads_manager.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_inputs.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/records/records.h"

namespace game {

namespace {

void ShowResult(bool success, const char* message, OrvikSDK::TransactionStatus status) {
  OrvikSDK::OrvikPay::TransactionResultPopup(OrvikSDK::TransactionResult(success, message));
  if (auto* popup = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get()) popup->UpdateStatus(status);
}

}  // namespace

void GameController::OfferTimedOut() {
  timerAD = false;
  engine::Time::SetTimeScale(1);
  if (playerController) playerController->Kill();
  // The offer panel stays up until the scene changes.
  if (!RoundInputs::RoundIsReplayed()) ShowResult(false, "Time out", OrvikSDK::TransactionStatus::Destroy);
}

void GameController::UserWantstoPay() {
  if (RoundInputs::RoundIsReplayed()) return;  // a replay pays nothing: its recording answers
  const int price = paypreOVKtoContiune;
  OrvikSDK::Confirmation confirmation(OrvikSDK::ProcessType::GamePurchase, "Life",
                                      OrvikSDK::CurrencyType::Coin, price);
  engine::Ref<GameController> self(this);
  OrvikSDK::OrvikPay::ConfirmationPopup(
      confirmation, [] {},  // cancelling leaves the offer and its countdown running
      [self, price] {
        if (GameController* controller = self.Get()) controller->MarkPaymentSent();
        // Sent once per press; a lost answer is asked for again with the identical signed request
        // (the API client does that), and the popup shows its waiting state until the answer.
        JoinGame join(static_cast<float>(-price), "{}");
        OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
            join, OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug,
            engine::Prefs::GetProtectedString(PrefKeys::AccessToken), [self](Response<JoinGame> answer) {
              if (GameController* controller = self.Get()) {
                controller->OnContinuePaid(answer.success);
              } else {
                // The round is gone (the offer timed out and the scene changed): only the popups
                // still hear the answer.
                engine::log::Info("round: a continue payment answered after its round ended ({})",
                                  answer.success ? "booked" : "refused");
                if (answer.success)
                  ShowResult(true, "Your order has been succcess", OrvikSDK::TransactionStatus::Successful);
                else
                  ShowResult(false, "Your order has been failed", OrvikSDK::TransactionStatus::Failure);
              }
            });
      });
}

void GameController::MarkPaymentSent() {
  if (!RoundInputs::Route(RoundEvent::PaymentSent)) MarkPaymentOnItsWay();
}

void GameController::OnContinuePaid(bool success) {
  if (!RoundInputs::Route(RoundEvent::PaymentAnswered, success ? 1 : 0)) TakeContinuePayment(success);
}

void GameController::TakeContinuePayment(bool success) {
  payingToContinue_ = false;
  const bool replayed = RoundInputs::RoundIsReplayed();
  if (success) {
    StopTimerADIsOn();
    if (auto* panel = payorMenuPanel.Get()) panel->SetActive(false);
    paypreOVKtoContiune *= 2;
    ClearFieldForContinue(6);
    engine::Time::SetTimeScale(1);
    isPlay = true;
    if (!replayed) ShowResult(true, "Your order has been succcess", OrvikSDK::TransactionStatus::Successful);
  } else {
    // Nothing moves while the time scale is still 0; the offer stays open with its countdown.
    isPlay = true;
    if (replayed) return;
    engine::HapticsService::Current().Play(engine::HapticFeedback::Vibrate);
    ShowResult(false, "Your order has been failed", OrvikSDK::TransactionStatus::Failure);
    // When both answers of the booking were lost the backend may have taken it after all: the
    // balances on screen are read again, so what the player sees is what the ledger holds.
    OrvikSDK::OrvikSDKManager::Instance()->UpdateData.Invoke();
  }
}

bool GameController::OfferOnScreen() const {
  const engine::SceneObject* panel = payorMenuPanel.Get();
  return timerAD || (panel != nullptr && panel->ActiveSelf());
}

void GameController::WatchAdFunc() {
  if (RoundInputs::RoundIsReplayed()) return;  // a replay's ads are in its recording
  engine::Ref<GameController> self(this);
  AdsManager::Instance()->ShowRewarded([self] {
    if (GameController* controller = self.Get()) controller->UserWantsToWatchAD();
  });
}

void GameController::UserWantsToWatchAD() {
  if (!RoundInputs::Route(RoundEvent::AdRewarded)) ContinueAfterAd();
}

void GameController::ContinueAfterAd() {
  StopTimerADIsOn();
  ++watchedAD;
  ClearFieldForContinue(7);
  StartRoutine(ResumeAfterAd());
  if (watchedAD == 1) {
    if (auto* object = ADButton.Get()) {
      if (auto* button = object->GetComponent<engine::Button>()) button->interactable = false;
    }
  }
  if (auto* panel = payorMenuPanel.Get()) panel->SetActive(false);
}

engine::Routine GameController::ResumeAfterAd() {
  co_await engine::RealSeconds(resumeAfterAdDelay);
  engine::Time::SetTimeScale(1);
  isPlay = true;
}

void GameController::ClearFieldForContinue(int enemyLimit) {
  diedCounter = 0;
  PoolingSystem* pool = PoolingSystem::Instance;
  std::vector<engine::SceneObject*> found;
  GetWorld().FindAllWithTag(tags::kEnemy, found);
  for (engine::SceneObject* enemy : found) {
    if (diedCounter >= enemyLimit) break;
    ++diedCounter;
    if (pool) pool->Destroy(PoolingSystem::KeyOf(*enemy), *enemy);
  }
  found.clear();
  GetWorld().FindAllWithTag(tags::kCoin, found);
  for (engine::SceneObject* coin : found) {
    if (pool) pool->Destroy("Coin", *coin);
  }
}

}  // namespace game
