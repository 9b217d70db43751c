// What the match's character and its clones share: each finds the round's objects by name when it
// wakes (a networked copy carries no scene references), zig-zags down like the single-player
// character while the round plays, turns on the tap-to-turn button's click and counts the coins
// it picks up into "TextCoinLastRound".
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/multiplayer/round_links.h"

namespace engine {
class ParticleSystem;
class Rigidbody2D;
class SceneObject;
class SpriteRenderer;
}  // namespace engine

namespace game {

class GameControllerMultiplayer;
class GameValues;
class MatchSounds;

class NetworkedRunner : public engine::Component {
 public:
  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;
  GameValues* gameValues = nullptr;
  MatchSounds* soundPlayingInterface = nullptr;
  engine::Rigidbody2D* rigidbody2D = nullptr;
  engine::ParticleSystem* particleSystemExplosion = nullptr;
  engine::SpriteRenderer* spriteRenderer = nullptr;
  engine::Ref<engine::SceneObject> movementButton;
  float positionXBorderLeft = 0, positionXBorderRight = 0;
  float width = 0;
  bool isMovingLeft = true;  // true: travelling towards +x
  int lastGameCoin = 0;

  void OnDeactivate() override;
  void OnFirstFrame() override;

  virtual void Movement() = 0;

 protected:
  // Finds the round's objects and starts hearing the button; the explosion is on child
  // `explosionChild`.
  void Wake(size_t explosionChild);
  bool Playing() const;
  // One physics step of movement; `moves` false holds the runner still.
  void Run(bool moves);
  // Toggles the direction and flips the picture; the character also plays its sound.
  virtual void Turn();
  void PickUpCoin(engine::SceneObject& coin);

 private:
  TapListener taps_;
};

}  // namespace game
