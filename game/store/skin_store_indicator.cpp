#include "game/store/skin_store_indicator.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/shell/scene_names.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"
#include "game/shell/vibration_manager.h"
#include "game/store/skin_holder.h"
#include "game/store/store_controller.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/records/records.h"

namespace game {

namespace {

template <class T>
engine::Ref<T> PartAt(engine::SceneObject& card, std::string_view path) {
  // A missing part or component gives an empty handle, which the null checks at each use then
  // skip.
  engine::SceneObject* part = card.FindPath(path);
  return engine::Ref<T>(part ? part->GetComponent<T>() : nullptr);
}

void ShowResult(bool success, const std::string& message, OrvikSDK::TransactionStatus status) {
  OrvikSDK::OrvikPay::TransactionResultPopup(OrvikSDK::TransactionResult(success, message));
  // The confirmation popup may already be gone, so its status is updated only while the handle
  // resolves.
  if (auto* popup = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get()) popup->UpdateStatus(status);
}

// The balance text as a number; text that is not one reads as no coins at all.
double ParseBalance(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: from_chars reads "12abc" as 12 without an error, and only the end
  // position shows that text was left over.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

void Vibrate(HapticTypes type) {
  VibrationManager::Get().Vibration(type);
}

}  // namespace

void SkinStoreIndicator::OnCreate() {
  engine::SceneObject& card = Object();
  imageSkin = PartAt<engine::Image>(card, "ImageSkin");
  imageLock = PartAt<engine::Image>(card, "ImageLock");
  textStatus = PartAt<engine::Text>(card, "TextStatus");
  imageCoin = PartAt<engine::Image>(card, "PriceValue/ImageCoin");
  textPrice = PartAt<engine::Text>(card, "PriceValue/TextPrice");
  // This object and the store controller are not parts of the card, so they are looked up by name
  // in the world.
  coinIndicatorError = engine::Ref<engine::SceneObject>(GetWorld().Find("CoinIndicatorError"));
  if (engine::SceneObject* object = GetWorld().Find("StoreController"))
    storeController = engine::Ref<StoreController>(object->GetComponent<StoreController>());
}

void SkinStoreIndicator::OnFirstFrame() {
  RefreshState();
}

void SkinStoreIndicator::LoadSkin(const Skin& shown) {
  skin = shown;
  if (engine::Text* price = textPrice.Get()) price->text = std::to_string(skin.price);
  if (engine::Image* picture = imageSkin.Get()) picture->sprite = skin.sprite;
}

void SkinStoreIndicator::ScaleImage() {
  if (engine::Image* picture = imageSkin.Get())
    picture->Object().transform.SetLocalScale({imageScale, imageScale, imageScale});
}

void SkinStoreIndicator::EveryPhysicsStep() {
  StoreController* controller = storeController.Get();
  auto* rect = Object().GetComponent<engine::RectTransform>();
  if (controller == nullptr || rect == nullptr) return;
  const int d = skin.id - controller->PickedIndex();
  // The sign of d picks the side and its size the height. With the default shifts and card 1
  // picked, skin 3 has d = 2 and aims for (2, 1), while skin 0 has d = -1 and aims for (-1, 0.5).
  positionToMove = {static_cast<float>(d) * shiftByX, static_cast<float>(std::abs(d)) * shiftByY, 0};
  // Each step covers this share of the distance left, so the card slows as it arrives: a step of
  // 0.02 s at speed 10 covers 0.2 of it. The cap at 1 keeps a long step from overshooting.
  const float t = std::clamp(engine::Time::FixedDeltaTime() * moveSpeed, 0.0f, 1.0f);
  const engine::Vec2 target{positionToMove.x, positionToMove.y};
  rect->anchoredPosition = rect->anchoredPosition + (target - rect->anchoredPosition) * t;
}

void SkinStoreIndicator::RefreshState() {
  skin.LoadState();
  // Ownership is tested before selection, since a stored id that wraps around can land on a skin
  // the player does not own.
  const State now = !skin.isAvailable   ? State::NonPurchased
                    : skin.IsSelected() ? State::Selected
                                        : State::Wait;
  // The flag forces the first pass through. A new card starts as Wait, so one that really is in
  // Wait would otherwise return here and keep the template's lock and price visibility.
  if (now == state && !isStateInitialisation) return;
  isStateInitialisation = false;
  state = now;
  const bool locked = state == State::NonPurchased;
  if (engine::Image* lock = imageLock.Get()) lock->Object().SetActive(locked);
  if (engine::Text* price = textPrice.Get()) price->Object().SetActive(locked);
  if (engine::Image* coin = imageCoin.Get()) coin->Object().SetActive(locked);
  if (engine::Text* status = textStatus.Get()) status->text.clear();
}

void SkinStoreIndicator::Select() {
  // The card holds its own copy of the skin, so ownership is read again before deciding between
  // selecting and buying.
  skin.LoadState();
  if (skin.isAvailable) {
    skin.SelectThis();
    engine::log::Info("sahipsin");
    if (StoreController* controller = storeController.Get()) controller->RefreshIndicators();
    return;
  }
  // One purchase at a time: while this card's popup is up or its booking runs, another press
  // opens nothing, so the coins are booked once.
  if (purchaseInFlight_ || confirmation_) return;
  OrvikSDK::Confirmation confirmation(OrvikSDK::ProcessType::GamePurchase, "Skin",
                                      OrvikSDK::CurrencyType::Coin, skin.price);
  engine::Ref<SkinStoreIndicator> self(this);
  // The popup's handle is kept so that the guard above can tell that it is still up; Buy runs only
  // from the confirm callback.
  confirmation_ = engine::Ref<engine::Component>(OrvikSDK::OrvikPay::ConfirmationPopup(
      confirmation, [] {},  // cancelling changes nothing
      [self] {
        if (SkinStoreIndicator* card = self.Get()) card->Buy();
      }));
}

void SkinStoreIndicator::Buy() {
  // A second confirmation while a booking runs must not start another one.
  if (purchaseInFlight_) return;
  skin.LoadState();
  if (skin.isAvailable) {
    // Bought meanwhile: nothing more to pay.
    if (auto* popup = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get())
      popup->UpdateStatus(OrvikSDK::TransactionStatus::Destroy);
    return;
  }
  // Set before the request leaves. OnProfile clears it when the profile fails or the balance is
  // short, otherwise OnTransaction does, and only then can the card start another purchase.
  purchaseInFlight_ = true;
  engine::Ref<SkinStoreIndicator> self(this);
  OrvikSDK::ApiConnection::GetMe<UserResponse>(
      engine::Prefs::GetProtectedString(PrefKeys::AccessToken), [self](UserResponse answer) {
        if (SkinStoreIndicator* card = self.Get()) {
          card->OnProfile(answer);
        } else if (!answer.success) {
          ShowResult(false, "Something went wrong!", OrvikSDK::TransactionStatus::Failure);
        } else {
          // The store closed meanwhile: nothing is bought.
          ShowResult(false, "Something went wrong!", OrvikSDK::TransactionStatus::Destroy);
        }
      });
}

void SkinStoreIndicator::OnProfile(const UserResponse& answer) {
  if (!answer.success || !answer.user) {
    purchaseInFlight_ = false;
    ShowResult(false, "Something went wrong!", OrvikSDK::TransactionStatus::Failure);
  } else {
    const double balance = ParseBalance(answer.user->coin);
    if (balance - skin.price >= 0) {
      JoinGame join(static_cast<float>(-skin.price), "{}");
      engine::Ref<SkinStoreIndicator> self(this);
      const int id = skin.id;
      OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
          join, OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug,
          engine::Prefs::GetProtectedString(PrefKeys::AccessToken), [self, id](Response<JoinGame> booked) {
            if (SkinStoreIndicator* card = self.Get()) {
              card->OnTransaction(booked.success);
            } else if (booked.success) {
              // Paid while the store closed: the skin is the player's all the same.
              GameDataManager::Instance()->AddSkin(id);
              ShowResult(true, "Purchase completed successfully", OrvikSDK::TransactionStatus::Successful);
            } else {
              ShowResult(false, "Something went wrong", OrvikSDK::TransactionStatus::Failure);
            }
          });
    } else {
      purchaseInFlight_ = false;
      ShowResult(false, "Insufficient balance,\nYour balace: " + answer.user->coin,
                 OrvikSDK::TransactionStatus::Failure);
      Vibrate(HapticTypes::Failure);
      StartRoutine(CoinErrorBlink());
    }
  }
  if (StoreController* controller = storeController.Get()) controller->RefreshIndicators();
}

void SkinStoreIndicator::OnTransaction(bool success) {
  // Cleared ahead of the result check, so a failed booking leaves the card ready for another try.
  purchaseInFlight_ = false;
  if (!success) {
    ShowResult(false, "Something went wrong", OrvikSDK::TransactionStatus::Failure);
    Vibrate(HapticTypes::Failure);
    return;
  }
  // The order matters: the skin is recorded first, the states are reloaded from that record, and
  // only then is it selected, since the player data refuses a local skin that is not owned.
  GameDataManager::Instance()->AddSkin(skin.id);
  ShowResult(true, "Purchase completed successfully", OrvikSDK::TransactionStatus::Successful);
  if (SkinHolder::Instance) SkinHolder::Instance->LoadStates();
  // LoadStates refreshed the catalogue's entries; this card's copy is separate and needs its own
  // reload.
  skin.LoadState();
  skin.SelectThis();
  if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundCoin();
  Vibrate(HapticTypes::Success);
  if (StoreController* controller = storeController.Get()) controller->RefreshIndicators();
  ChangeSceneA();
}

void SkinStoreIndicator::ChangeSceneA() {
  StartRoutine(LeaveToMenu());
}

engine::Routine SkinStoreIndicator::LeaveToMenu() {
  co_await engine::Seconds(0.2);
  skin.LoadState();
  // SkinSelect asks for the scene change straight after Select, even when that only opened the
  // purchase popup. A skin still not owned after the wait keeps the player in the store.
  if (!skin.isAvailable) co_return;
  if (ScenesController* scenes = ScenesController::instance.Get())
    scenes->ChangeSceneWithDelay(SceneNames::MenuScene);
  Vibrate(HapticTypes::Selection);
}

engine::Routine SkinStoreIndicator::CoinErrorBlink() {
  engine::SceneObject* object = coinIndicatorError.Get();
  engine::Image* image = object ? object->GetComponent<engine::Image>() : nullptr;
  if (image == nullptr) co_return;
  // The image can be destroyed during the waits, so a handle is carried across them and resolved
  // again at each step.
  engine::Ref<engine::Image> blink(image);
  // Three blinks, ending switched off: the first step is immediate and the other five wait 0.4 s
  // each, 2 s in total.
  const bool steps[] = {true, false, true, false, true, false};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (i > 0) co_await engine::Seconds(0.4);
    if (engine::Image* shown = blink.Get()) shown->SetEnabled(steps[i]);
  }
}

}  // namespace game
