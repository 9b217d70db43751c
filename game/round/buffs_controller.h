// The two buffs of the round's HUD. Clone sends out three clones that smash enemies and protect
// the character for 10 seconds; Destroy removes up to three enemies and sweeps the field for 10
// seconds. Each button is ready again 59 seconds (scaled) after its press.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Animator;
class Button;
class Collider2D;
class Image;
class ParticleSystem;
class Rigidbody2D;
class SpriteRenderer;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameController;
class GameValues;
class RoundFeedback;

class BuffsController : public engine::Component {
 public:
  static inline BuffsController* Instance = nullptr;

  engine::Ref<GameController> gameController;
  RoundFeedback* feedback = nullptr;
  engine::Ref<engine::Button> buffCloneGO, buffDestroyGO;
  engine::Ref<engine::Image> BuffCloneBack, BuffCloneIcon, BuffCloneSkillCounter;
  engine::Ref<engine::Text> BuffCloneSkillCounterText;
  engine::Ref<engine::Image> BuffDestroyBack, BuffDestroyIcon, BuffDestroySkillCounter;
  engine::Ref<engine::Text> BuffDestroySkillCounterText;
  engine::Ref<engine::SceneObject> clone01, clone02, clone03;
  engine::Ref<engine::Collider2D> BuffDestroyTrigger;
  engine::Ref<engine::Animator> BuffDestroyAnimator;
  // The character the clones are placed around.
  engine::Ref<engine::SceneObject> player;

  float cooldownClone = 60, cooldownDestroy = 60;
  float cooldownNonchange = 60;
  int buffCloneAmount = 0, buffDestroyAmount = 0;
  int enemyCount = 0;
  float minutesClone = 0, secondsClone = 0, minutesDestroy = 0, secondsDestroy = 0;
  std::string currentCooldownClone, currentCooldownDestroy;
  bool buffClone = true, buffDestroy = true;
  bool buffClonePlayer = true;  // false while the clones protect the character

  void OnCreate() override;
  void OnDestroy() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override;

  // The buttons go through the round's door (round_inputs.h); PressClone/PressDestroy are what
  // a press does.
  void BuffClone();
  void BuffDestroy();
  void PressClone();
  void PressDestroy();
  void BuffCloneUpdates();
  void BuffDestroyUpdates();
  void ShowCounts();

  // A clone's own particle effect sits on its child of this name.
  static constexpr const char* kCloneTrailName = "Trail";
  static engine::ParticleSystem* TrailOf(const engine::SceneObject& clone);

 private:
  engine::Routine CloneTimeline();
  engine::Routine DestroyTimeline();
  void HideClone(engine::SceneObject& clone);
  void ShowClone(engine::SceneObject& clone);
  int loadedSubscription_ = 0;
};

// One clone of the character: runs and bounces like it, smashes enemies and collects coins.
class CloneBuff : public engine::Component {
 public:
  static inline CloneBuff* Instance = nullptr;

  RoundFeedback* feedback = nullptr;
  engine::Ref<GameController> gameController;
  engine::Ref<GameValues> gameValues;
  engine::Rigidbody2D* rigidbody2D = nullptr;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  engine::Ref<engine::ParticleSystem> particleSystemExplosion;
  engine::Ref<engine::SceneObject> payorMenuPanel;
  float positionXBorderLeft = 0, positionXBorderRight = 0, width = 0;
  bool isMovingLeft = true;
  int lastGameCoin = 0;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void OnFirstFrame() override;
  void EveryPhysicsStep() override;
  void OnContact(const engine::Contact& contact) override;
  void Movement();

 private:
  void Flip();
};

// The Destroy sweep's trigger: every enemy entering it goes back to the pool.
class DestroyBuff : public engine::Component {
 public:
  void OnTriggerEnter(const engine::Contact& contact) override;
};

}  // namespace game
