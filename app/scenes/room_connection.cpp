#include "app/scenes/room_connection.h"

#include <cstdlib>
#include <memory>

#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/room_client.h"
#include "engine/prefs/prefs.h"
#include "game/data/pref_keys.h"

namespace app {

namespace {

// Owns the run's room client in the scene that survives scene changes, so the connection outlives
// the lobby (the round scene is loaded through it) and ends with the world.
class RoomClientHolder : public engine::Component {
 public:
  explicit RoomClientHolder(engine::World& world)
      : client(std::make_unique<engine::net::RoomClient>(&world)) {
    client->PollEveryFrame();
  }
  std::unique_ptr<engine::net::RoomClient> client;
};

}  // namespace

engine::net::RoomSettings LobbyRoomSettings() {
  engine::net::RoomSettings settings;
  if (const char* url = std::getenv(kRoomsUrlVariable)) settings.serverUrl = url;
  settings.appId = kRoomsAppId;
  settings.appVersion = engine::Application::Version();
  settings.accessToken = engine::Prefs::GetProtectedString(PrefKeys::AccessToken);
  return settings;
}

engine::net::RoomClient& RoomClientOf(engine::World& world) {
  if (engine::net::RoomClient* client = engine::net::RoomClient::For(world)) return *client;
  engine::SceneObject& holder = world.CreateObject("RoomClient");
  world.KeepAcrossScenes(holder);
  return *holder.AddComponent<RoomClientHolder>(world).client;
}

}  // namespace app
