// Matchmaking in the lobby: once connected, join any open room, or create "Room<N>" when none is
// free (a new number on every failed creation), and as soon as a room is joined add the waiting
// room (a scene object with network view 55 and its countdown). The cancel button leaves the room,
// disconnects and opens the menu. DelayStartRoomCont only logs the join.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/multiplayer/room_listener.h"

namespace engine {
class SceneObject;
}

namespace game {

class DelayStartLobbyCont : public RoomListener {
 public:
  // The waiting room's view: the same id on every device, so its remote calls meet.
  static constexpr uint32_t kWaitingRoomViewId = 55;
  static constexpr const char* kWaitingRoomName = "DelayStartWaiting";

  engine::Ref<engine::SceneObject> delayCancelButton;
  int roomSize = 2;  // a scene setting: the most players of a room this device creates
  std::string menuSceneName = "MenuScene";

  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(int16_t code, const std::string& message) override;
  void OnCreateRoomFailed(int16_t code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnJoinRoomFailed(int16_t code, const std::string& message) override;
  // The room went with the connection: its waiting room goes too, and the count reads empty
  // again instead of showing the lost room's players beside "Connecting...".
  void OnDisconnected(engine::net::DisconnectCause cause) override;

  // For a button: start the join routine.
  void Connect();
  void CreateRoom();
  void DelayCancel();

  // The waiting room made when the room was joined (empty before).
  engine::SceneObject* WaitingRoom() const { return waitingRoom_.Get(); }
  int JoinRoutinesStarted() const { return joinRoutines_; }

 private:
  engine::Routine JoinRoutine();
  void CreateWaitingRoom();
  engine::Ref<engine::SceneObject> waitingRoom_;
  int joinRoutines_ = 0;
};

class DelayStartRoomCont : public RoomListener {
 public:
  void OnJoinedRoom() override;
};

}  // namespace game
