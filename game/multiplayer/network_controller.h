// Opens the lobby's connection to the room service on the first frame. A connection that fails or
// is lost is opened again after `reconnectSeconds` of real time, so a lobby started while the room
// service is away finds it once it is back; a disconnect the player asked for (the cancel button)
// is final.
#pragma once

#include <cstdint>

#include "engine/core/routine.h"
#include "game/multiplayer/room_listener.h"
#include "engine/net/room_types.h"

namespace game {

class NetworkController : public RoomListener {
 public:
  // Where and as whom to connect; with no server address, the project's stored settings and the
  // player's own token (what the game uses).
  engine::net::RoomSettings settings;
  float reconnectSeconds = 2;

  void OnFirstFrame() override;
  void OnConnectedToMaster() override;
  void OnDisconnected(engine::net::DisconnectCause cause) override;

  int ConnectAttempts() const { return attempts_; }

 private:
  void ConnectNow();
  engine::Routine ReconnectLater();
  int attempts_ = 0;
  bool reconnecting_ = false;
};

}  // namespace game
