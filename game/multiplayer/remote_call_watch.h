// Writes a warning for every remote call that arrives for a network view this device does not
// have (the room client drops such a call without a word). One per scene that talks to a room;
// it uses the client's call observer while it is active.
#pragma once

#include "engine/core/component.h"

namespace engine::net {
class RoomClient;
}

namespace game {

class RemoteCallWatch : public engine::Component {
 public:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  engine::net::RoomClient* watched_ = nullptr;
};

}  // namespace game
