#include "game/multiplayer/room_listener.h"

#include "engine/core/world.h"
#include "engine/net/room_client.h"

namespace game {

engine::net::RoomClient* RoomListener::Client() const {
  return engine::net::RoomClient::For(GetWorld());
}

void RoomListener::OnActivate() {
  registeredWith_ = Client();
  if (registeredWith_) registeredWith_->AddCallbackTarget(*this);
}

void RoomListener::OnDeactivate() {
  // A client that has gone is no longer the world's: nothing to unregister from.
  if (registeredWith_ && Client() == registeredWith_) registeredWith_->RemoveCallbackTarget(*this);
  registeredWith_ = nullptr;
}

}  // namespace game
