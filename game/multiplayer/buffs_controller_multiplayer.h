// The two buffs of a match, paid with the local "coin" balance at a price that rises by one with
// each purchase. Clone sends out the three clones of this device's character (they smash enemies
// and protect it for 10 seconds); Destroy removes up to three enemies from this screen and sweeps
// for 10 seconds. Each is ready again 29 seconds (scaled) after its purchase; the cooldown shows
// on four digit labels with a separator that also reads "READY" or "POOR".
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/multiplayer/networked_runner.h"

namespace engine {
class Animator;
class Button;
class Collider2D;
class ParticleSystem;
class Rigidbody2D;
class SceneObject;
class SpriteRenderer;
class Text;
}  // namespace engine

namespace game {

class GameControllerMultiplayer;
class GameValues;
class MatchSounds;

class BuffsControllerMultiplayer : public engine::Component {
 public:
  static inline BuffsControllerMultiplayer* Instance = nullptr;

  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;
  MatchSounds* soundPlayingInterface = nullptr;
  engine::Ref<engine::Button> buffCloneGO, buffDestroyGO;
  engine::Ref<engine::Text> buffCloneCooldownMinOneText, buffCloneCooldownMinTwoText,
      buffCloneCooldownBlaText, buffCloneCooldownSecOneText, buffCloneCooldownSecTwoText;
  engine::Ref<engine::Text> buffDestroyCooldownMinOneText, buffDestroyCooldownMinTwoText,
      buffDestroyCooldownBlaText, buffDestroyCooldownSecOneText, buffDestroyCooldownSecTwoText;
  // Optional: the current prices, shown on the buttons.
  engine::Ref<engine::Text> buffClonePriceText, buffDestroyPriceText;
  engine::Ref<engine::SceneObject> clone01, clone02, clone03;
  engine::Ref<engine::Collider2D> BuffDestroyTrigger;
  engine::Ref<engine::Animator> BuffDestroyAnimator;

  float cooldownClone = 30, cooldownDestroy = 30;
  float cooldownNonchange = 30;
  int buffClonePrice = 1, buffDestroyPrice = 1;
  int bordettoPlay = 8;
  int enemyCount = 0;
  int currentCoin = 0, coinsClone = 0, coinsDestroy = 0;
  float minutesClone = 0, secondsClone = 0, minutesDestroy = 0, secondsDestroy = 0;
  std::string currentCooldownClone, currentCooldownDestroy;
  bool buffClone = true, buffDestroy = true;
  bool buffClonePlayer = true;  // false while the clones protect the character

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;

  void BuffClone();
  void BuffDestroy();

  // A clone's looping particle effect sits on its child of this name.
  static constexpr const char* kCloneTrailName = "Trail";

 private:
  struct Digits {
    engine::Ref<engine::Text>* labels[5];  // minute one, minute two, separator, second one, second two
  };
  Digits CloneDigits();
  Digits DestroyDigits();
  engine::Routine ButtonCheck();
  engine::Routine BuffTextUpdate();
  engine::Routine CloneCycle();
  engine::Routine DestroyCycle();
  void ShowRemaining(Digits digits, float remaining, float& minutes, float& seconds, std::string& text);
  void ShowReady(Digits digits);
  void ShowPoor(Digits digits);
  void ShowPrices();
  void HideClone(engine::SceneObject& clone);
  void ShowClone(engine::SceneObject& clone);
  engine::SceneObject* Clone(int index) const;
};

// One clone of the local character: runs like it, smashes the enemies it touches (once) and picks
// up coins.
class CloneBuffMultiplayer : public NetworkedRunner {
 public:
  static inline CloneBuffMultiplayer* Instance = nullptr;

  void OnActivate() override;
  void OnDestroy() override;
  void EveryPhysicsStep() override;
  void OnContact(const engine::Contact& contact) override;
  void Movement() override;
};

// The Destroy sweep's trigger: an enemy entering it turns invisible and harmless.
class DestroyBuffMultiplayer : public engine::Component {
 public:
  void OnTriggerEnter(const engine::Contact& contact) override;
};

}  // namespace game
