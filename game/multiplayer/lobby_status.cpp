/*
 * Turns the room client's state into one status line each frame and writes it to the label only
 * when the words differ.
 */
#include "game/multiplayer/lobby_status.h"

#include <utility>

#include "engine/core/world.h"
#include "engine/net/room_client.h"
#include "engine/ui/text.h"

namespace game {

std::string LobbyStatus::TextFor(const engine::net::RoomClient* client) {
  // Tested before the general case: a client stopped by unusable settings is also not connected,
  // and would otherwise show "Connecting..." for a wait that cannot end.
  if (client && client->State() == engine::net::ConnectionState::Disconnected &&
      client->LastDisconnectCause() == engine::net::DisconnectCause::InvalidSettings)
    return std::string(kNotSetUp);
  if (!client || !client->IsConnected()) return std::string(kConnecting);
  if (const engine::net::Room* room = client->CurrentRoom()) return std::string(kInRoom) + room->Name();
  return std::string(kFindingRoom);
}

void LobbyStatus::EveryFrame() {
  engine::Text* text = label.Get();
  if (!text) return;
  std::string wanted = TextFor(engine::net::RoomClient::For(GetWorld()));
  if (text->text != wanted) text->text = std::move(wanted);
}

}  // namespace game
