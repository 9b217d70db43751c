// What the room client tells its listeners, on the main thread inside RoomClient::Poll() (or at
// once, for failures found before anything is sent). Override what you need; the defaults do
// nothing, so "the default handling" of an event is calling the base.
//
// Listeners are called in the order they registered. A listener may register or unregister
// listeners (itself included) from inside a callback: new ones hear from the next event on.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/net/room_types.h"

namespace engine::net {

class RoomClient;

class RoomCallbacks {
 public:
  virtual ~RoomCallbacks() = default;

  virtual void OnConnectedToMaster() {}  // welcomed by the server
  virtual void OnCreatedRoom() {}        // our create succeeded (OnJoinedRoom follows)
  virtual void OnJoinedRoom() {}         // we are in a room (found, joined or created)
  virtual void OnJoinRandomFailed(int16_t /*code*/, const std::string& /*message*/) {}  // no room to join
  virtual void OnCreateRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}  // e.g. kNameTaken
  virtual void OnJoinRoomFailed(int16_t /*code*/, const std::string& /*message*/) {}    // named join refused
  virtual void OnLeftRoom() {}                                                          // we left the room
  virtual void OnPlayerEnteredRoom(const Player& /*player*/) {}        // another player joined ours
  virtual void OnPlayerLeftRoom(const Player& /*player*/) {}           // another player left ours
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}  // the room master changed
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}            // the connection ended

 private:
  friend class RoomClient;
  // The client this listener is registered with is being destroyed: forget it (no more calls).
  virtual void OnClientGone(RoomClient& /*client*/) {}
};

// A component that hears the room client of its world while it is active: it registers on
// activation and unregisters on deactivation. Subclasses that override OnActivate/OnDeactivate
// call these first.
class RoomCallbacksComponent : public Component, public RoomCallbacks {
 public:
  void OnActivate() override;
  void OnDeactivate() override;

 protected:
  // The client of this component's world, or nullptr when the world has none.
  RoomClient* Client() const;

 private:
  void OnClientGone(RoomClient& client) override;

  RoomClient* registeredWith_ = nullptr;
};

}  // namespace engine::net
