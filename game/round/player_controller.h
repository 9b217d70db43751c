// The single-player character: travels diagonally down, turns at the screen's side edges or on a
// tap, collects coins and tokens, and stops the round on a fatal enemy contact.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class ParticleSystem;
class Rigidbody2D;
class SceneObject;
class SpriteRenderer;
}  // namespace engine

namespace game {

class BuffsController;
class GameController;
class GameValues;
class RoundFeedback;

class PlayerController : public engine::Component {
 public:
  static inline PlayerController* Instance = nullptr;

  // Scene references.
  engine::Ref<GameController> gameController;
  engine::Ref<GameValues> gameValues;
  RoundFeedback* feedback = nullptr;  // sounds and haptics; may be null
  engine::Ref<BuffsController> buffsController;
  engine::Rigidbody2D* rigidbody2D = nullptr;
  engine::Ref<engine::ParticleSystem> particleSystemExplosion;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<engine::SceneObject> payorMenuPanel;
  engine::Ref<engine::SceneObject> movementButton;

  float positionXBorderLeft = 0, positionXBorderRight = 0;
  float width = 0;
  bool isMovingLeft = true;  // true: travelling towards +x
  int lastGameCoin = 0;
  int lastGamepreOVK = 0;
  int collectableCoinAmount = 0, collectedEXP = 0, collectedCoin = 0;

  // Real seconds a fatal contact waits for the coin balance before taking it as 0.
  float balanceTimeout = 5;

  void OnFirstFrame() override;
  void OnDestroy() override;
  void EveryPhysicsStep() override { Move(); }
  void OnContact(const engine::Contact& contact) override;

  void Move();
  // A tap (through the round's door, round_inputs.h); TurnOnTap is what it does.
  void Movement();
  void TurnOnTap();
  void ChangeDirection();
  void OpenMovementButton();
  void CloseMovementButton();
  void Kill();

  // True between a fatal contact and the balance's answer (or its time-out).
  bool AwaitingBalance() const { return awaitingBalance_; }
  // The balance's answer (through the round's door); DecideOffer decides on the continue offer
  // once the balance is known.
  void OnBalance(int balance);
  void DecideOffer(int balance);

  // The borders of an object of world width `spriteWidth` on the main camera's screen.
  static float ScreenRightEdge();

 private:
  void FatalContact();
  engine::Routine BalanceTimeout();
  bool awaitingBalance_ = false;
  engine::RoutineId timeoutRoutine_{};
};

}  // namespace game
