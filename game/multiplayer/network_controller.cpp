#include "game/multiplayer/network_controller.h"

#include "engine/core/log.h"
#include "engine/net/room_client.h"

namespace game {

void NetworkController::OnFirstFrame() {
  ConnectNow();
}

void NetworkController::ConnectNow() {
  engine::net::RoomClient* client = Client();
  if (!client || client->State() != engine::net::ConnectionState::Disconnected) return;
  ++attempts_;
  if (settings.serverUrl.empty())
    client->ConnectUsingSettings();  // the project's stored settings and the player's token
  else
    client->Connect(settings);
}

void NetworkController::OnConnectedToMaster() {
  engine::net::RoomClient* client = Client();
  engine::log::Info("We are connected to the {} server!", client ? client->CloudRegion() : "");
}

void NetworkController::OnDisconnected(engine::net::DisconnectCause cause) {
  using engine::net::DisconnectCause;
  if (cause == DisconnectCause::ClientRequest) {
    // The match's own disconnect was still closing when the lobby opened: connect now. After a
    // connection of ours, it was the player's cancel, which is final.
    if (attempts_ == 0) ConnectNow();
    return;
  }
  engine::log::Warning("lobby: no connection to the room service ({}); trying again in {} s",
                       engine::net::ToString(cause), reconnectSeconds);
  if (!reconnecting_) StartRoutine(ReconnectLater());
}

engine::Routine NetworkController::ReconnectLater() {
  reconnecting_ = true;
  co_await engine::RealSeconds(reconnectSeconds);
  reconnecting_ = false;
  ConnectNow();
}

}  // namespace game
