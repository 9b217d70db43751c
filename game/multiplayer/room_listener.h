// A component that hears the room client of its world while it is active. It unregisters only
// from a client that still exists: at the end of a run the app's client may go before the scene's
// objects do.
#pragma once

#include "engine/core/component.h"
#include "engine/net/room_callbacks.h"

namespace engine::net {
class RoomClient;
}

namespace game {

class RoomListener : public engine::Component, public engine::net::RoomCallbacks {
 public:
  void OnActivate() override;
  void OnDeactivate() override;

 protected:
  // The client of this component's world, or nullptr when the world has none.
  engine::net::RoomClient* Client() const;

 private:
  engine::net::RoomClient* registeredWith_ = nullptr;
};

}  // namespace game
