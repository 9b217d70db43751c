/*
 * Fills a screen's number labels from the saved round values and the player's balances, and
 * carries out the purchases offered beside them. While the component is active, two listeners
 * trigger a full refresh through UpdateIndicators, and the running score is compared once per
 * frame. The coin exchange is a chain of answers: popup, profile request, booking, then the Exp
 * credit. Its callbacks hold a handle, because the screen may be gone when an answer comes. Energy
 * and boosters are paid from Exp at once.
 */
#include "game/round/indicator_controller.h"

#include <cstdlib>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/common/scene_names.h"
#include "game/data/energy.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/round/game_controller.h"
#include "game/round/round_data.h"
#include "game/shell/sound_playing_interface.h"
#include "game/shell/vibration_manager.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/records/records.h"

namespace game {

namespace {

void Vibrate(HapticTypes type) {
  VibrationManager::Get().Vibration(type);
}

void PlayPointSound() {
  if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundPoint();
}

void Report(bool success, const std::string& message, OrvikSDK::TransactionStatus status) {
  OrvikSDK::OrvikPay::TransactionResultPopup(OrvikSDK::TransactionResult(success, message));
  if (auto* popup = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get()) popup->UpdateStatus(status);
}

std::string AccessToken() {
  return engine::Prefs::GetProtectedString(PrefKeys::AccessToken);
}

}  // namespace

// Integer division does the cutting: 15987 gives 15 and 159 % 10 = 9, so "15.9k".
std::string IndicatorController::CompactNumberText(std::int64_t n) {
  std::string text =
      n >= 1000 ? std::to_string(n / 1000) + "." + std::to_string((n / 100) % 10) + "k" : std::to_string(n);
  // Seven digits mean a million, and the thousands text is replaced: 1250000 is first "1250.0k",
  // then 12 % 10 = 2 makes it "1.2m", while 999999 stays "999.9k".
  if (std::to_string(n).size() >= 7)
    text = std::to_string(n / 1000000) + "." + std::to_string((n / 100000) % 10) + "m";
  return text;
}

void IndicatorController::OnActivate() {
  // A second activation would overwrite the two listener ids, and the first pair could no longer
  // be removed.
  if (subscribed_) return;
  updateDataListener_ =
      OrvikSDK::OrvikSDKManager::Instance()->UpdateData.AddListener([this] { UpdateIndicators(); });
  loadedListener_ = round_data::SubscribeLoadedData([this] { UpdateIndicators(); });
  subscribed_ = true;
}

void IndicatorController::OnDeactivate() {
  if (!subscribed_) return;
  // The SDK manager may be gone by now, so it is asked for only if it exists; the loaded-data
  // listener is removed in both cases.
  if (OrvikSDK::OrvikSDKManager::HasInstance())
    OrvikSDK::OrvikSDKManager::Instance()->UpdateData.RemoveListener(updateDataListener_);
  round_data::UnsubscribeLoadedData(loadedListener_);
  subscribed_ = false;
}

void IndicatorController::EveryFrame() {
  if (textScore) UpdateTextScore();
}

void IndicatorController::UpdateTextScore() {
  engine::Text* label = textScore.Get();
  if (!label || !gameController) return;
  std::string text = defaultStringScore + std::to_string(gameController->score);
  // Compared first because this runs each frame; an unchanged score leaves the label alone.
  if (label->text != text) label->text = std::move(text);
}

void IndicatorController::UpdateIndicators() {
  UpdateTextScore();
  if (engine::Text* label = textScoreResult.Get()) {
    std::optional<int> v = round_data::GetConfigInt(GameConfigKeys::CurrentScore);
    // A value that cannot be read ends the whole refresh, so the labels further down keep their
    // text until the next call.
    if (!v) return;
    valueUpdateTextResultScore = *v;
    label->text = *v != 0 ? "Latest score: " + std::to_string(*v) : std::string();
  }
  if (engine::Text* label = textScoreResultBest.Get()) {
    std::optional<int> best = round_data::GetConfigInt(GameConfigKeys::HighScore);
    if (!best) return;
    engine::log::Info("best score: {}", *best);
    label->text = "Best score: " + std::to_string(*best);
  }
  UpdateTextCoin();
  UpdateTextpreOVK();
  if (engine::Text* label = textValue.Get()) {
    std::optional<int> v = round_data::GetConfigInt(GameConfigKeys::CurrentScore);
    if (!v) return;
    valueUpdateTextValue = *v;
    label->text = *v != 0 ? std::to_string(*v) : std::string();
  }
  if (engine::Text* label = textCoinLastRound.Get()) {
    std::optional<int> v = round_data::GetConfigInt(GameConfigKeys::CollectedEXP);
    if (!v) return;
    valueUpdateTextCoinLastRound = *v;
    label->text = std::to_string(*v);
    CheckNothingWon();
  }
  if (engine::Text* label = textpreOVKLastRound.Get()) {
    std::optional<int> v = round_data::GetConfigInt(GameConfigKeys::CollectedCoin);
    if (!v) return;
    valueUpdateTextpreOVKLastRound = *v;
    label->text = std::to_string(*v);
    CheckNothingWon();
  }
}

void IndicatorController::CheckNothingWon() {
  if (valueUpdateTextCoinLastRound != 0 || valueUpdateTextpreOVKLastRound != 0) return;
  // Nothing to book: no ad to double it, and the other control simply leaves.
  if (engine::SceneObject* control = watchAD.Get()) {
    if (auto* button = control->GetComponent<engine::Button>()) button->interactable = false;
  }
  if (engine::SceneObject* control = loseButton.Get()) {
    if (auto* label = control->GetComponentInChildren<engine::Text>()) label->text = "Menu";
  }
}

// The label named for coins shows the Exp balance; the backend coin balance goes to textpreOVK.
void IndicatorController::UpdateTextCoin() {
  if (engine::Text* label = textCoin.Get())
    label->text = CompactNumberText(GameDataManager::Instance()->GetEXP());
}

void IndicatorController::UpdateTextpreOVK() {
  if (!textpreOVK) return;
  engine::Ref<IndicatorController> self(this);
  GameDataManager::Instance()->GetCoin([self](std::int32_t balance) {
    IndicatorController* indicator = self.Get();
    if (!indicator) return;
    if (engine::Text* label = indicator->textpreOVK.Get()) label->text = CompactNumberText(balance);
    indicator->UpdateTextCoin();
  });
}

void IndicatorController::ExchangeToExp() {
  // The item text is fixed while the credit comes from amountOfXP, so a change to one needs a
  // change to the other.
  OrvikSDK::Confirmation confirmation(OrvikSDK::ProcessType::GamePurchase, "100 XP",
                                      OrvikSDK::CurrencyType::Coin, amountOfOVK);
  engine::Ref<IndicatorController> self(this);
  OrvikSDK::OrvikPay::ConfirmationPopup(
      confirmation, [] {},
      [self] {
        // Fetches the balance anew once the player has confirmed, so the check does not rely on
        // the number shown on the label.
        OrvikSDK::ApiConnection::GetMe<UserResponse>(AccessToken(), [self](UserResponse answer) {
          if (IndicatorController* indicator = self.Get())
            indicator->OnExchangeProfile(answer.success && answer.user, answer.user ? answer.user->coin : "");
        });
      });
}

void IndicatorController::OnExchangeProfile(bool success, const std::string& coinText) {
  if (!success) {
    Report(false, "Something went wrong!", OrvikSDK::TransactionStatus::Failure);
    Vibrate(HapticTypes::Failure);
    return;
  }
  // Text without a leading number parses as 0 and is then refused as too low for a positive price.
  // An exact match passes: 10 coins against a price of 10 leaves 0.
  const double balance = std::strtod(coinText.c_str(), nullptr);
  if (balance - amountOfOVK < 0) {
    Report(false, "Insufficient balance,\nYour balace: " + coinText, OrvikSDK::TransactionStatus::Failure);
    Vibrate(HapticTypes::Failure);
    return;
  }
  // The negative amount makes the booking a charge instead of a payout.
  JoinGame join(-amountOfOVK, "{}");
  engine::Ref<IndicatorController> self(this);
  // Copied now because the callback may run after this component is gone, when its fields can no
  // longer be read.
  const int xp = amountOfXP;
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      join, OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug, AccessToken(),
      [self, xp](Response<JoinGame> answer) {
        if (IndicatorController* indicator = self.Get()) {
          indicator->OnExchangeBooked(answer.success);
        } else if (answer.success) {
          // The screen was left meanwhile: the coins are gone, so the Exp is still given.
          GameDataManager::Instance()->UpdateEXP(xp);
        }
      });
}

// The Exp is credited after the backend has accepted the charge; a refused booking leaves it
// unchanged.
void IndicatorController::OnExchangeBooked(bool success) {
  if (success) {
    GameDataManager::Instance()->UpdateEXP(amountOfXP);
    Report(true, "Purchase completed successfully", OrvikSDK::TransactionStatus::Successful);
    Vibrate(HapticTypes::Success);
  } else {
    Report(false, "Something went wrong", OrvikSDK::TransactionStatus::Failure);
    Vibrate(HapticTypes::Failure);
  }
}

void IndicatorController::BuyLives(int value) {
  if (GameDataManager::Instance()->GetEXP() < valueLive) {
    Vibrate(HapticTypes::Warning);
    BlinkXpError();
    return;
  }
  std::optional<int> energy = round_data::GetConfigInt(GameConfigKeys::CurrentEnergy);
  if (!energy) return;
  // Energy is capped at 5: 3 held plus 2 bought passes, 4 plus 2 is refused before any Exp is
  // taken.
  if (value + *energy > 5) {
    Vibrate(HapticTypes::Failure);
    return;
  }
  Energy::Instance()->BuyEnergy(value);
  PlayPointSound();
  Vibrate(HapticTypes::Success);
  GameDataManager::Instance()->UpdateEXP(-valueLive);
  UpdateIndicators();
}

void IndicatorController::BuyBuffClone(int value) {
  BuyBooster(valueClone, true, value);
}

void IndicatorController::BuyBuffDestroy(int value) {
  BuyBooster(valueDestroy, false, value);
}

void IndicatorController::BuyBooster(int price, bool clone, int value) {
  if (GameDataManager::Instance()->GetEXP() < price) {
    Vibrate(HapticTypes::Warning);
    BlinkXpError();
    return;
  }
  PlayPointSound();
  GameDataManager::Instance()->UpdateEXP(-price);
  round_data::UpdateBooster(clone ? round_data::Booster::Clone : round_data::Booster::Destroy, value);
  Vibrate(HapticTypes::Success);
  UpdateIndicators();
}

void IndicatorController::BlinkXpError() {
  // The indicator is found by name on the first refusal and then kept, so a screen need not set
  // it.
  if (!xpError) {
    if (engine::SceneObject* found = GetWorld().Find(object_names::kXPIndicatorError))
      xpError = found->GetComponent<engine::Image>();
  }
  if (!xpError) return;
  // A refusal during a running blink restarts it; two routines at once would switch the same image
  // against each other.
  if (blinkRoutine_) StopRoutine(blinkRoutine_);
  blinkRoutine_ = StartRoutine(Blink());
}

// Three flashes of 0.4 s with two gaps of 0.4 s take 2 s in total. The image is looked up again
// after a wait, as it may have gone meanwhile.
engine::Routine IndicatorController::Blink() {
  blinking_ = true;
  for (int flash = 0; flash < 3; ++flash) {
    if (engine::Image* image = xpError.Get()) image->SetEnabled(true);
    co_await engine::Seconds(0.4f);
    if (engine::Image* image = xpError.Get()) image->SetEnabled(false);
    if (flash < 2) co_await engine::Seconds(0.4f);
  }
  blinking_ = false;
  // Cleared so that the next BlinkXpError does not try to stop a routine that has ended.
  blinkRoutine_ = {};
}

}  // namespace game
