// The room server across several nodes. With a shared directory every name and every seat is taken there,
// in one atomic step, so two nodes never give out the same name or the last seat twice. A player sent to
// another node takes the seat claimed for it there (JoinRoom with the claim). While Redis cannot be reached,
// the rooms of this node go on and new room requests fail with a reason; the heartbeat reconnects.

#include <cstdio>
#include <iostream>
#include <random>

#include "engine/core/log.h"
#include "services/rooms/server/room_server.h"
#include "services/rooms/server/room_server_peer.h"

namespace rooms {

// Logs a change of the directory's reachability once a request has been handled.
struct RoomServer::DirectoryWatch {
  RoomServer& server;
  ~DirectoryWatch() { server.WatchDirectory(); }
};

bool RoomServer::StartCluster(std::string& error) {
  if (options_.redisUrl.empty()) return true;
  const auto redis = cluster::ParseRedisUrl(options_.redisUrl);
  if (!redis) {
    error = "--redis must be redis://HOST:PORT: " + options_.redisUrl;
    return false;
  }
  cluster::ClusterOptions cluster;
  cluster.redis = *redis;
  cluster.nodeId = options_.nodeId;
  if (cluster.nodeId.empty()) {
    std::random_device device;
    char id[17];
    std::snprintf(id, sizeof id, "%08x%08x", device(), device());
    cluster.nodeId = id;
  }
  cluster.publicUrl = options_.publicUrl.empty() ? "udp://" + options_.host + ":" + std::to_string(port_)
                                                 : options_.publicUrl;
  cluster.region = options_.region;
  cluster.ttl = kDirectoryTtl;
  cluster.timeout = std::chrono::milliseconds(100);
  cluster_ = std::make_unique<cluster::ClusterDirectory>(std::move(cluster));
  if (!cluster_->Heartbeat({})) {
    engine::log::Warning("the room directory at {} cannot be reached yet; new rooms wait for it",
                         options_.redisUrl);
    clusterWasAvailable_ = false;
  }
  lastHeartbeat_ = Now();
  return true;
}

void RoomServer::ClusterHeartbeat() {
  std::vector<cluster::SharedRoom> rooms;
  directory_->ForEach([&](Room& room) {
    rooms.push_back({room.name, AdvertisedOpen(room), room.visible, static_cast<int>(room.seats.size()),
                     room.maxPlayers});
  });
  cluster_->Heartbeat(rooms);
  WatchDirectory();
}

void RoomServer::WatchDirectory() {
  const bool available = cluster_->Available();
  if (available == clusterWasAvailable_) return;
  if (available) {
    engine::log::Info("the room directory is back");
  } else {
    engine::log::Warning("the room directory cannot be reached");
  }
  clusterWasAvailable_ = available;
}

void RoomServer::Publish(const Room& room) {
  if (!cluster_ || !cluster_->Available()) return;  // the next heartbeat writes it
  cluster_->Update(
      {room.name, AdvertisedOpen(room), room.visible, static_cast<int>(room.seats.size()), room.maxPlayers});
}

void RoomServer::ClusterJoinRandom(Peer& peer) {
  const DirectoryWatch watch{*this};
  if (!cluster_->Available() && !cluster_->Heartbeat({}))
    return Fail(peer, Kind::JoinRandom, ErrorCode::kDirectoryUnavailable,
                cluster::Describe(cluster::ClusterStatus::Unavailable));
  const auto [status, claim] = cluster_->ClaimRandom();
  if (status == cluster::ClusterStatus::Unavailable)
    return Fail(peer, Kind::JoinRandom, ErrorCode::kDirectoryUnavailable, cluster::Describe(status));
  if (status != cluster::ClusterStatus::Ok)
    return Fail(peer, Kind::JoinRandom, ErrorCode::kNoRoomAvailable, "no open room has a free seat");
  TakeClaim(peer, Kind::JoinRandom, claim);
}

bool RoomServer::ClusterReserve(Peer& peer, const RoomRequest& request) {
  const DirectoryWatch watch{*this};
  if (directory_->Find(request.name)) {
    Fail(peer, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
    return false;
  }
  const auto status = cluster_->Reserve({request.name, request.open, request.visible, 1, request.maxPlayers});
  if (status == cluster::ClusterStatus::Ok) return true;
  if (status == cluster::ClusterStatus::NameTaken)
    Fail(peer, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
  else
    Fail(peer, Kind::CreateRoom, ErrorCode::kDirectoryUnavailable, cluster::Describe(status));
  return false;
}

void RoomServer::ClusterJoinOrCreate(Peer& peer, const RoomRequest& request) {
  const DirectoryWatch watch{*this};
  if (directory_->Find(request.name))
    return Fail(peer, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
  if (!cluster_->Available() && !cluster_->Heartbeat({}))
    return Fail(peer, Kind::CreateRoom, ErrorCode::kDirectoryUnavailable,
                cluster::Describe(cluster::ClusterStatus::Unavailable));
  const auto result =
      cluster_->ClaimOrReserve({request.name, request.open, request.visible, 1, request.maxPlayers});
  switch (result.status) {
    case cluster::ClusterStatus::Ok:
      break;
    case cluster::ClusterStatus::NameTaken:
      return Fail(peer, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
    default:
      return Fail(peer, Kind::CreateRoom, ErrorCode::kDirectoryUnavailable, cluster::Describe(result.status));
  }
  if (result.reserved) return CreateReserved(peer, request);
  TakeClaim(peer, Kind::CreateRoom, result.claim);
}

void RoomServer::ClusterJoin(Peer& peer, const Message& m) {
  const DirectoryWatch watch{*this};
  if (!m.claim.empty()) {  // sent here by another node with a seat claimed for it
    Room* room = directory_->Find(m.name);
    if (!room) return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomNotFound, "no room of that name");
    if (!cluster_->Redeem(m.name, m.claim))
      return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomFull, "the seat kept for you has run out");
    EnterRoom(peer, *room, directory_->ClaimSeat(*room, peer.id, peer.identity), false);
    return Publish(*room);
  }
  const auto [status, claim] = cluster_->ClaimNamed(m.name);
  switch (status) {
    case cluster::ClusterStatus::Ok:
      return TakeClaim(peer, Kind::JoinRoom, claim);
    case cluster::ClusterStatus::Full: {
      const Room* room = directory_->Find(m.name);
      if (room && !room->open)
        return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomClosed, "the room is closed");
      return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomFull, "the room is full or closed");
    }
    case cluster::ClusterStatus::Unavailable:
      return Fail(peer, Kind::JoinRoom, ErrorCode::kDirectoryUnavailable, cluster::Describe(status));
    default:
      return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomNotFound, "no room of that name");
  }
}

void RoomServer::TakeClaim(Peer& peer, Kind request, const cluster::SeatClaim& claim) {
  if (claim.node != cluster_->Options().nodeId) {
    Message redirect;
    redirect.kind = Kind::Redirect;
    redirect.text = claim.nodeUrl;
    redirect.name = claim.room;
    redirect.claim = claim.token;
    Send(peer, redirect);
    return;
  }
  Room* room = directory_->Find(claim.room);
  if (!room || !cluster_->Redeem(claim.room, claim.token)) {
    cluster_->Release(claim.room, claim.token);
    return Fail(peer, request,
                request == Kind::JoinRandom ? ErrorCode::kNoRoomAvailable : ErrorCode::kRoomNotFound,
                "the room went away");
  }
  EnterRoom(peer, *room, directory_->ClaimSeat(*room, peer.id, peer.identity), false);
  Publish(*room);
}

}  // namespace rooms
