// The room server members of the deployment settings file (none has a built-in value):
//
//   "RoomsURL"     the room server, udp://HOST:PORT   (SWITCHBACK_ROOMS_URL overrides it)
//   "RoomsAppId"   the application identity the room server expects
//   "RoomsRegion"  the region code asked for (empty: the server's own)
//
// Without a URL the game runs on; the two-player lobby then reports that it cannot connect.
#pragma once

#include "app/config/deployment_settings.h"
#include "engine/net/room_types.h"

namespace app {

inline constexpr const char* kRoomsUrlVariable = "SWITCHBACK_ROOMS_URL";

engine::net::RoomSettings RoomSettingsFrom(const DeploymentSettings& settings,
                                           const EnvironmentLookup& environment = SystemEnvironment);
// Stores them as the room client's project settings.
void ApplyRoomSettings(const DeploymentSettings& settings);

}  // namespace app
