// One card of the store: the skin's picture, and for a skin not owned yet a lock and its price.
// It glides every physics step toward its place in the row (the picked card in the middle, the
// others beside it, rising with their distance). Select() picks an available skin, or buys a local
// one: the SDK's confirmation popup, then the player's profile for the balance, then a signed coin
// transaction of minus the price; the skin is recorded only once that transaction succeeded.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/store/skin.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

struct UserResponse;

namespace game {

class StoreController;

class SkinStoreIndicator : public engine::Component {
 public:
  enum class State { Selected = 0, Wait = 1, NonPurchased = 2 };

  Skin skin;
  State state = State::Wait;
  bool isStateInitialisation = true;
  engine::Vec3 positionToMove{};
  float shiftByX = 1;
  float shiftByY = 0.5f;
  float moveSpeed = 10;
  float imageScale = 1.6f;  // ScaleImage()'s factor

  // Parts, found by name on creation.
  engine::Ref<engine::Image> imageSkin;                 // "ImageSkin"
  engine::Ref<engine::Image> imageLock;                 // "ImageLock"
  engine::Ref<engine::Text> textStatus;                 // "TextStatus"
  engine::Ref<engine::Image> imageCoin;                 // "PriceValue"/"ImageCoin"
  engine::Ref<engine::Text> textPrice;                  // "PriceValue"/"TextPrice"
  engine::Ref<engine::SceneObject> coinIndicatorError;  // the scene's "CoinIndicatorError"
  engine::Ref<StoreController> storeController;         // on the scene's "StoreController"

  void LoadSkin(const Skin& shown);
  void ScaleImage();
  void Select();
  void ChangeSceneA();
  void RefreshState();

  // True from the press of Pay until the purchase has its answer: the card starts no second one.
  bool PurchaseInFlight() const { return purchaseInFlight_; }

  void OnCreate() override;
  void OnFirstFrame() override;
  void EveryPhysicsStep() override;

 private:
  void Buy();
  void OnProfile(const UserResponse& answer);
  void OnTransaction(bool success);
  engine::Routine LeaveToMenu();
  engine::Routine CoinErrorBlink();

  bool purchaseInFlight_ = false;
  engine::Ref<engine::Component> confirmation_;  // this card's confirmation popup while it is up
};

}  // namespace game
