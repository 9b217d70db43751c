#include "game/multiplayer/network_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/room_client.h"

namespace game {

void NetworkController::OnFirstFrame() {
  ConnectNow();
}

void NetworkController::ConnectNow() {
  engine::net::RoomClient* client = Client();
  if (!client || client->State() != engine::net::ConnectionState::Disconnected) return;
  ++attempts_;
  attemptStartedAt_ = GetWorld().Time().unscaledTime;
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
  if (cause == DisconnectCause::InvalidSettings) {
    // Deployment settings do not change while the game runs: trying again would only say the
    // same thing every few seconds.
    if (!toldNotSetUp_)
      engine::log::Warning("lobby: two-player mode is unavailable: {}",
                           AddressIsSet() ? "the room service address cannot be used (want udp://HOST:PORT)"
                                          : "no room service address is set");
    toldNotSetUp_ = true;
    return;
  }
  // Attempts start `reconnectSeconds` apart, however long the failed one took to give up (an
  // unanswered connect takes a few seconds of its own), so the log says when the next one starts.
  const double elapsed = GetWorld().Time().unscaledTime - attemptStartedAt_;
  const double wait = std::max(0.0, static_cast<double>(reconnectSeconds) - elapsed);
  engine::log::Warning("lobby: no connection to the room service ({}); trying again in {:.1f} s",
                       engine::net::ToString(cause), wait);
  if (!reconnecting_) StartRoutine(ReconnectLater(wait));
}

bool NetworkController::AddressIsSet() const {
  return !(settings.serverUrl.empty() ? engine::net::RoomClient::ProjectSettings().serverUrl
                                      : settings.serverUrl)
              .empty();
}

engine::Routine NetworkController::ReconnectLater(double wait) {
  reconnecting_ = true;
  co_await engine::RealSeconds(static_cast<float>(wait));
  reconnecting_ = false;
  ConnectNow();
}

}  // namespace game
