#include "game/multiplayer/delay_start_lobby.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"
#include "engine/ui/text.h"
#include "game/multiplayer/delay_start_waiting.h"
#include "game/multiplayer/room_rules.h"

namespace game {

void DelayStartLobbyCont::OnConnectedToMaster() {
  // From here on every client of a room loads the scene its room master loads.
  if (engine::net::RoomClient* client = Client()) client->SetAutomaticallySyncScene(true);
  Connect();
}

void DelayStartLobbyCont::Connect() {
  // Counts routines started, not routines running: nothing lowers it when one finishes.
  ++joinRoutines_;
  StartRoutine(JoinRoutine());
}

engine::Routine DelayStartLobbyCont::JoinRoutine() {
  for (;;) {
    // The wait precedes the first check as well, so the join request goes out 0.3 seconds after
    // Connect at the earliest.
    co_await engine::Seconds(0.3);
    engine::net::RoomClient* client = Client();
    if (client && client->IsConnected()) {
      engine::log::Info("Delay Start");
      client->JoinRandomRoom();
      co_return;
    }
  }
}

void DelayStartLobbyCont::OnJoinRandomFailed(int16_t /*code*/, const std::string& /*message*/) {
  engine::log::Info("Failed to join room");
  CreateRoom();
}

void DelayStartLobbyCont::CreateRoom() {
  engine::log::Info("Creating room now");
  const int number = DrawRoomNumber();
  engine::net::RoomOptions options;
  options.isVisible = true;
  options.isOpen = true;
  options.maxPlayers = static_cast<uint8_t>(roomSize);
  // Two players who press at the same moment both find no room and both create: the server seats
  // the later one in the earlier one's room instead, so neither waits alone.
  options.joinOpenRoomInstead = true;
  engine::net::RoomClient* client = Client();
  // Without a connection the request is not sent (the join routine starts again once connected),
  // so a failure reported at once cannot turn the retry into an endless loop.
  if (client && client->IsConnectedAndReady()) client->CreateRoom(RoomName(number), options);
  engine::log::Info("{}", number);
}

void DelayStartLobbyCont::OnCreateRoomFailed(int16_t code, const std::string& /*message*/) {
  engine::log::Info("Failed to create room... trying again");
  if (code == engine::net::ErrorCode::kNotConnected) return;
  CreateRoom();
}

void DelayStartLobbyCont::OnJoinedRoom() {
  RoomCallbacks::OnJoinedRoom();
  CreateWaitingRoom();
}

void DelayStartLobbyCont::OnJoinRoomFailed(int16_t code, const std::string& message) {
  RoomCallbacks::OnJoinRoomFailed(code, message);
}

void DelayStartLobbyCont::OnDisconnected(engine::net::DisconnectCause /*cause*/) {
  engine::SceneObject* room = waitingRoom_.Get();
  if (!room) return;
  GetWorld().Destroy(room);
  waitingRoom_ = {};
  if (engine::SceneObject* count = GetWorld().Find(DelayStartWaitingCont::kPlayerCountText)) {
    if (auto* label = count->GetComponent<engine::Text>()) label->text = "0:" + std::to_string(roomSize);
  }
  if (engine::SceneObject* panel = GetWorld().Find(DelayStartWaitingCont::kWaitingBackground))
    panel->SetActive(true);
}

void DelayStartLobbyCont::CreateWaitingRoom() {
  engine::SceneObject& room = GetWorld().CreateObject(kWaitingRoomName);
  room.AddComponent<engine::net::NetworkView>(kWaitingRoomViewId);
  // Added after the view on purpose: its OnCreate looks for a NetworkView on the same object to
  // register the remote calls.
  room.AddComponent<DelayStartWaitingCont>();
  waitingRoom_ = &room;
}

void DelayStartLobbyCont::DelayCancel() {
  if (engine::SceneObject* button = delayCancelButton.Get()) button->SetActive(false);
  engine::net::RoomClient* client = Client();
  if (client) {
    client->LeaveRoom(true);
    client->Disconnect();
  }
  // Loaded through the world and not through the client's LoadLevel, because leaving concerns this
  // device alone.
  GetWorld().LoadScene(menuSceneName);
  engine::log::Info("is connected: {}", TrueFalse(client && client->IsConnected()));
}

void DelayStartRoomCont::OnJoinedRoom() {
  engine::log::Info("Joined Room");
}

}  // namespace game
