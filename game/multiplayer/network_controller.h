// Opens the lobby's connection to the room service on the first frame. A connection that fails or
// is lost is opened again `reconnectSeconds` of real time after the failed attempt began, so a
// lobby started while the room service is away finds it once it is back; a disconnect the player
// asked for (the cancel button) is final, and so is a room service address that is not set or
// cannot be used (said once).
#pragma once

#include <cstdint>

#include "engine/core/routine.h"
#include "engine/net/room_types.h"
#include "game/multiplayer/room_listener.h"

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
  bool AddressIsSet() const;
  engine::Routine ReconnectLater(double wait);
  int attempts_ = 0;
  double attemptStartedAt_ = 0;
  bool reconnecting_ = false;
  bool toldNotSetUp_ = false;
};

}  // namespace game
