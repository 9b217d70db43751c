/*
 * Warns about remote calls addressed to views this device lacks, through an observer set on
 * activation and cleared on deactivation.
 */
#include "game/multiplayer/remote_call_watch.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"

namespace game {

void RemoteCallWatch::OnActivate() {
  engine::net::RoomClient* client = engine::net::RoomClient::For(GetWorld());
  if (!client) return;
  watched_ = client;
  client->SetRpcObserver([client](uint32_t viewId, const engine::net::RpcCall& call) {
    if (!client->FindView(viewId))
      engine::log::Warning("remote call {} for view {}, which this device does not have; ignored",
                           call.method, viewId);
  });
}

void RemoteCallWatch::OnDeactivate() {
  // The client may be gone by now, so the saved pointer is compared with the world's current
  // client before it is used.
  if (watched_ && engine::net::RoomClient::For(GetWorld()) == watched_) watched_->SetRpcObserver({});
  watched_ = nullptr;
}

}  // namespace game
