// The character of a two-player match, on every copy: this device's own (steered by taps) and the
// copy of the rival's (moved by its network view's position updates). It zig-zags like the
// single-player character, picks up coins, and on an enemy while unprotected loses the match.
#pragma once

#include "engine/core/handle.h"
#include "game/multiplayer/networked_runner.h"

namespace engine {
namespace net {
class NetworkView;
}
}  // namespace engine

namespace game {

class PlayerControllerMultiplayer : public NetworkedRunner {
 public:
  static inline PlayerControllerMultiplayer* Instance = nullptr;

  engine::Ref<engine::net::NetworkView> view;

  void OnActivate() override;
  void OnDestroy() override;
  void EveryPhysicsStep() override;
  void OnContact(const engine::Contact& contact) override;

  void Movement() override;
  void Kill();
  void OpenMovementButton();
  void CloseMovementButton();

  // This copy is this device's own character (the round controller marks it when it makes it).
  void MarkLocal() { local_ = true; }
  bool IsLocal() const { return local_; }

 protected:
  void Turn() override;

 private:
  bool local_ = false;
};

}  // namespace game
