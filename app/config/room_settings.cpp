/*
 * Builds the room client's settings from the text members that the deployment file keeps by name,
 * and stores them with the client.
 */
#include "app/config/room_settings.h"

#include "engine/net/room_client.h"

namespace app {
namespace {

// A member missing from the file gives an empty string, the same as one left empty.
std::string Member(const DeploymentSettings& settings, const char* name) {
  auto it = settings.others.find(name);
  return it == settings.others.end() ? std::string() : it->second;
}

}  // namespace

engine::net::RoomSettings RoomSettingsFrom(const DeploymentSettings& settings,
                                           const EnvironmentLookup& environment) {
  engine::net::RoomSettings rooms;
  rooms.serverUrl = Member(settings, "RoomsURL");
  // Calling an empty std::function would throw.
  if (environment) {
    // An empty variable leaves the file's URL standing.
    if (auto value = environment(kRoomsUrlVariable); value && !value->empty()) rooms.serverUrl = *value;
  }
  rooms.appId = Member(settings, "RoomsAppId");
  rooms.region = Member(settings, "RoomsRegion");
  rooms.appVersion = SWITCHBACK_VERSION;
  return rooms;
}

void ApplyRoomSettings(const DeploymentSettings& settings) {
  engine::net::RoomClient::SetProjectSettings(RoomSettingsFrom(settings));
}

}  // namespace app
