#include "engine/net/network_view.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/net/room_client.h"

namespace engine::net {

RoomClient* NetworkView::Client() const {
  return registeredWith_ ? registeredWith_ : RoomClient::For(GetWorld());
}

void NetworkView::SetViewId(uint32_t id) {
  const uint32_t old = viewId_;
  viewId_ = id;
  if (registeredWith_) registeredWith_->OnViewIdChanged(*this, old);
}

bool NetworkView::IsMine() const {
  RoomClient* client = Client();
  if (!client || !client->InRoom()) return false;
  if (IsSceneView() || ownerActor_ == 0) return client->IsMasterClient();
  return ownerActor_ == client->LocalActorNumber();
}

void NetworkView::RegisterRpc(Component& owner, std::string method, Handler handler) {
  registrations_.push_back({Ref<Component>(owner), std::move(method), std::move(handler)});
}

void NetworkView::UnregisterRpcs(const Component& owner) {
  if (dispatching_ > 0) {
    // A handler is running: its registration must outlive the call, so it is only emptied now.
    for (auto& r : registrations_)
      if (r.owner.Get() == &owner) r.owner = nullptr;
    return;
  }
  std::erase_if(registrations_, [&](const Registration& r) { return r.owner.Get() == &owner || !r.owner; });
}

bool NetworkView::Rpc(std::string_view method, RpcTarget target, std::span<const RpcArg> args) {
  RoomClient* client = Client();
  if (!client) {
    log::Warning("remote call {}: no room client", method);
    return false;
  }
  return client->SendRpc(viewId_, method, target, args);
}

bool NetworkView::Dispatch(const RpcCall& call) {
  bool handled = false;
  // Handlers may register (appended) or unregister (entries are only emptied while dispatching);
  // walk by index over the registrations present now.
  ++dispatching_;
  const size_t count = registrations_.size();
  for (size_t i = 0; i < count; ++i) {
    if (registrations_[i].method != call.method || !registrations_[i].owner) continue;
    // A deque: registrations made by the handler never move the one that runs.
    registrations_[i].handler(call);
    handled = true;
  }
  --dispatching_;
  return handled;
}

void NetworkView::OnCreate() {
  registeredWith_ = RoomClient::For(GetWorld());
  if (registeredWith_) registeredWith_->RegisterView(*this);
}

void NetworkView::OnDestroy() {
  if (registeredWith_) registeredWith_->UnregisterView(*this);
  registeredWith_ = nullptr;
}

}  // namespace engine::net
