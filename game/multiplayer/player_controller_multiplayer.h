// The character of a two-player match, on every copy: this device's own (steered by taps) and the
// copy of the rival's (moved by its network view's position updates). It zig-zags like the
// single-player character, picks up coins, and on an enemy while unprotected loses the match.
// Being a networked copy, it finds the round's objects by name when it wakes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/multiplayer/round_links.h"

namespace engine {
class Button;
class ParticleSystem;
class Rigidbody2D;
class SceneObject;
class SpriteRenderer;
namespace net {
class NetworkView;
}
}  // namespace engine

namespace game {

class GameControllerMultiplayer;
class GameValues;
class MatchSounds;

class PlayerControllerMultiplayer : public engine::Component {
 public:
  static inline PlayerControllerMultiplayer* Instance = nullptr;

  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;
  GameValues* gameValues = nullptr;
  MatchSounds* soundPlayingInterface = nullptr;
  engine::Rigidbody2D* rigidbody2D = nullptr;
  engine::ParticleSystem* particleSystemExplosion = nullptr;
  engine::SpriteRenderer* spriteRenderer = nullptr;
  engine::Ref<engine::SceneObject> movementButton;
  engine::Ref<engine::net::NetworkView> view;
  float positionXBorderLeft = 0, positionXBorderRight = 0;
  float width = 0;
  bool isMovingLeft = true;  // true: travelling towards +x
  int lastGameCoin = 0;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void EveryPhysicsStep() override;
  void OnContact(const engine::Contact& contact) override;

  void Movement();
  void Kill();
  void OpenMovementButton();
  void CloseMovementButton();

  // This copy is this device's own character (the round controller marks it when it makes it).
  void MarkLocal() { local_ = true; }
  bool IsLocal() const { return local_; }

 private:
  void ChangeDirection();
  bool Playing() const;
  TapListener taps_;
  bool local_ = false;
};

}  // namespace game
