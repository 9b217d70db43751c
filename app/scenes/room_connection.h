// The lobby's way to the room service: the settings it connects with (the room server's address
// from SWITCHBACK_ROOMS_URL, this game's identity and version, the player's access token) and the
// world's room client, made on first use when the app has not made one.
#pragma once

#include "engine/net/room_types.h"

namespace engine {
class World;
namespace net {
class RoomClient;
}
}  // namespace engine

namespace app {

inline constexpr const char* kRoomsUrlVariable = "SWITCHBACK_ROOMS_URL";
inline constexpr const char* kRoomsAppId = "switchback";

engine::net::RoomSettings LobbyRoomSettings();
// The room client of `world` (polled every frame); one is made, and kept for the whole run, when
// the world has none.
engine::net::RoomClient& RoomClientOf(engine::World& world);

}  // namespace app
