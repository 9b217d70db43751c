#include "game/multiplayer/lobby_status.h"

#include "engine/core/world.h"
#include "engine/net/room_client.h"
#include "engine/ui/text.h"

namespace game {

std::string_view LobbyStatus::TextFor(const engine::net::RoomClient* client) {
  if (!client || !client->IsConnected()) return kConnecting;
  return client->InRoom() ? kInRoom : kFindingRoom;
}

void LobbyStatus::EveryFrame() {
  engine::Text* text = label.Get();
  if (!text) return;
  const std::string_view wanted = TextFor(engine::net::RoomClient::For(GetWorld()));
  if (text->text != wanted) text->text = std::string(wanted);
}

}  // namespace game
