/*
 * Registers the component with its world's client and remembers which one, so that deactivation
 * unregisters from that same client.
 */
#include "engine/net/room_callbacks.h"

#include "engine/core/scene_object.h"
#include "engine/net/room_client.h"

namespace engine::net {

RoomClient* RoomCallbacksComponent::Client() const {
  return RoomClient::For(GetWorld());
}

void RoomCallbacksComponent::OnActivate() {
  registeredWith_ = Client();
  if (registeredWith_) registeredWith_->AddCallbackTarget(*this);
}

void RoomCallbacksComponent::OnClientGone(RoomClient& client) {
  // Once cleared, a later OnDeactivate makes no call into the destroyed client.
  if (registeredWith_ == &client) registeredWith_ = nullptr;
}

void RoomCallbacksComponent::OnDeactivate() {
  if (registeredWith_) registeredWith_->RemoveCallbackTarget(*this);
  registeredWith_ = nullptr;
}

}  // namespace engine::net
