// The room server across several nodes. With a shared directory every name and every seat is taken there,
// in one atomic step, so two nodes never give out the same name or the last seat twice. A player sent to
// another node takes the seat claimed for it there (JoinRoom with the claim). Every directory call runs on
// the directory worker: a request posts its job and is answered when the job's completion comes back, so
// the loop relays running matches while Redis is slow or gone. While Redis cannot be reached, the rooms of
// this node go on and new room requests fail with a reason; the heartbeat reconnects.

#include <cstdio>
#include <iostream>
#include <random>

#include "services/rooms/server/room_server.h"
#include "services/rooms/server/room_server_peer.h"

namespace rooms {
namespace {

using cluster::ClusterDirectory;
using cluster::ClusterStatus;
using Completion = DirectoryWorker::Completion;

// A request that waited this long behind other directory calls is answered as unavailable without
// asking Redis: its player is told at once rather than after yet another deadline.
constexpr std::chrono::milliseconds kRequestPatience{1000};
// A clean stop waits this long for the directory to hear that the node leaves.
constexpr std::chrono::milliseconds kLeaveLimit{1000};

cluster::SharedRoom Shared(const Room& room) {
  return {room.name, room.open, room.visible, static_cast<int>(room.seats.size()), room.maxPlayers};
}

// The directory is down for this request: tried once more (the heartbeat's reconnect) when the last
// call failed, so the first request after Redis is back does not fail.
bool Reachable(ClusterDirectory& directory, bool late) {
  if (late) return false;
  return directory.Available() || directory.Heartbeat();
}

const char* UnavailableText(ClusterStatus status) {
  return cluster::Describe(status == ClusterStatus::Recovering ? status : ClusterStatus::Unavailable);
}

}  // namespace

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
  cluster_ = std::make_unique<DirectoryWorker>(std::move(cluster));
  // The first heartbeat, before the node serves: a directory that is not there is said at start.
  cluster_->Post([url = options_.redisUrl](ClusterDirectory& directory, bool) -> Completion {
    if (!directory.Heartbeat())
      std::cerr << "switchback-rooms: warning: the room directory at " << url
                << " cannot be reached yet; new rooms wait for it\n";
    return {};
  });
  cluster_->Drain(std::chrono::milliseconds(500));
  lastHeartbeat_ = Now();
  return true;
}

void RoomServer::ClusterHeartbeat() {
  std::vector<cluster::SharedRoom> rooms;
  directory_->ForEach([&](Room& room) { rooms.push_back(Shared(room)); });
  cluster_->PostHeartbeat(std::move(rooms), [this](bool available, std::vector<std::string> lost) {
    NoteDirectory(available);
    for (const std::string& name : lost)
      GiveUpLostRoom(name);
  });
}

void RoomServer::NoteDirectory(bool available) {
  if (available == clusterWasAvailable_) return;
  std::cerr << "switchback-rooms: the room directory " << (available ? "is back" : "cannot be reached")
            << "\n";
  clusterWasAvailable_ = available;
}

void RoomServer::LeaveCluster() {
  std::vector<std::string> names;
  directory_->ForEach([&](Room& room) { names.push_back(room.name); });
  cluster_->Post([names = std::move(names)](ClusterDirectory& directory, bool) -> Completion {
    directory.Leave(names);
    return {};
  });
  cluster_->Drain(kLeaveLimit);
}

void RoomServer::GiveUpLostRoom(const std::string& name) {
  Room* room = directory_->Find(name);
  if (!room) return;
  // After the directory lost its data another node wrote an older room of the same name: the name
  // is that room's, and a join by name goes there. This room cannot be found any more, so its
  // players are sent out, told why, rather than left in a room nobody can reach.
  std::fprintf(stderr,
               "switchback-rooms: room %s: an older room on another node holds the name; its players are "
               "sent out\n",
               name.c_str());
  std::vector<Peer*> inRoom;
  for (auto& [id, peer] : peers_)
    if (peer->room == room) inRoom.push_back(peer.get());
  for (Peer* peer : inRoom) {
    peer->room = nullptr;
    peer->actor = 0;
    Message left;
    left.kind = Kind::LeftRoom;
    Send(*peer, left);
    Fail(
        *peer, Kind::CreateRoom, ErrorCode::kNameConflict,
        "another room with this name existed first; this room was closed after the room directory restarted");
  }
  directory_->Close(*room);  // the name in the directory is the other room's: left alone
}

void RoomServer::Publish(const Room& room) {
  if (!cluster_) return;
  cluster_->Post([shared = Shared(room)](ClusterDirectory& directory, bool) -> Completion {
    directory.Update(shared);
    return {};
  });
}

void RoomServer::Unpublish(const std::string& name) {
  cluster_->Post([name](ClusterDirectory& directory, bool) -> Completion {
    directory.Remove(name);
    return {};
  });
}

RoomServer::Peer* RoomServer::Waiting(PeerId id) {
  auto it = peers_.find(id);
  if (it == peers_.end() || it->second->closing) return nullptr;
  Peer& peer = *it->second;
  peer.awaitingDirectory = false;
  return peer.room ? nullptr : &peer;
}

bool RoomServer::StartDirectoryRequest(Peer& peer, Kind request) {
  if (!peer.awaitingDirectory) {
    peer.awaitingDirectory = true;
    return true;
  }
  Fail(peer, request, ErrorCode::kInvalidRequest, "a room request is still being answered");
  return false;
}

void RoomServer::ClusterJoinRandom(Peer& peer) {
  if (!StartDirectoryRequest(peer, Kind::JoinRandom)) return;
  cluster_->Post(
      [this, id = peer.id](ClusterDirectory& directory, bool late) -> Completion {
        if (!Reachable(directory, late)) return [this, id] { AnswerUnavailable(id, Kind::JoinRandom); };
        auto [status, claim] = directory.ClaimRandom();
        const bool redeemed = status == ClusterStatus::Ok && RedeemIfHere(directory, claim);
        return [this, id, status, claim, redeemed] {
          NoteDirectory(status != ClusterStatus::Unavailable);
          Peer* asker = Waiting(id);
          if (status == ClusterStatus::Ok) return TakeClaim(asker, Kind::JoinRandom, claim, redeemed);
          if (!asker) return;
          if (status == ClusterStatus::Unavailable || status == ClusterStatus::Recovering)
            return Fail(*asker, Kind::JoinRandom, ErrorCode::kDirectoryUnavailable, UnavailableText(status));
          Fail(*asker, Kind::JoinRandom, ErrorCode::kNoRoomAvailable, "no open room has a free seat");
        };
      },
      kRequestPatience);
}

void RoomServer::ClusterReserve(Peer& peer, const RoomRequest& request) {
  if (directory_->Find(request.name))
    return Fail(peer, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
  if (!StartDirectoryRequest(peer, Kind::CreateRoom)) return;
  cluster_->Post(
      [this, id = peer.id, request](ClusterDirectory& directory, bool late) -> Completion {
        if (!Reachable(directory, late)) return [this, id] { AnswerUnavailable(id, Kind::CreateRoom); };
        const auto status =
            directory.Reserve({request.name, request.open, request.visible, 1, request.maxPlayers});
        return [this, id, request, status] {
          NoteDirectory(status != ClusterStatus::Unavailable);
          Peer* asker = Waiting(id);
          if (status == ClusterStatus::Ok) {
            if (asker) return CreateReserved(*asker, request);
            return Unpublish(request.name);  // its creator left meanwhile
          }
          if (!asker) return;
          if (status == ClusterStatus::NameTaken)
            return Fail(*asker, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
          Fail(*asker, Kind::CreateRoom, ErrorCode::kDirectoryUnavailable, UnavailableText(status));
        };
      },
      kRequestPatience);
}

void RoomServer::ClusterJoinOrCreate(Peer& peer, const RoomRequest& request) {
  if (directory_->Find(request.name))
    return Fail(peer, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
  if (!StartDirectoryRequest(peer, Kind::CreateRoom)) return;
  cluster_->Post(
      [this, id = peer.id, request](ClusterDirectory& directory, bool late) -> Completion {
        if (!Reachable(directory, late)) return [this, id] { AnswerUnavailable(id, Kind::CreateRoom); };
        const auto result =
            directory.ClaimOrReserve({request.name, request.open, request.visible, 1, request.maxPlayers});
        const bool redeemed =
            result.status == ClusterStatus::Ok && !result.reserved && RedeemIfHere(directory, result.claim);
        return [this, id, request, result, redeemed] {
          NoteDirectory(result.status != ClusterStatus::Unavailable);
          Peer* asker = Waiting(id);
          if (result.status == ClusterStatus::Ok && result.reserved) {
            if (asker) return CreateReserved(*asker, request);
            return Unpublish(request.name);
          }
          if (result.status == ClusterStatus::Ok)
            return TakeClaim(asker, Kind::CreateRoom, result.claim, redeemed);
          if (!asker) return;
          if (result.status == ClusterStatus::NameTaken)
            return Fail(*asker, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
          Fail(*asker, Kind::CreateRoom, ErrorCode::kDirectoryUnavailable, UnavailableText(result.status));
        };
      },
      kRequestPatience);
}

void RoomServer::ClusterJoin(Peer& peer, const Message& m) {
  if (!StartDirectoryRequest(peer, Kind::JoinRoom)) return;
  const std::string name(m.name);
  if (!m.claim.empty()) {  // sent here by another node with a seat claimed for it
    if (!directory_->Find(name)) {
      peer.awaitingDirectory = false;
      return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomNotFound, "no room of that name");
    }
    cluster_->Post(
        [this, id = peer.id,
         claim = cluster::SeatClaim{name, cluster_->Options().nodeId, "", std::string(m.claim)}](
            ClusterDirectory& directory, bool late) -> Completion {
          const bool redeemed = !late && directory.Redeem(claim.room, claim.token);
          return [this, id, claim, redeemed] {
            Peer* asker = Waiting(id);
            if (redeemed) return TakeClaim(asker, Kind::JoinRoom, claim, true);
            if (asker)
              Fail(*asker, Kind::JoinRoom, ErrorCode::kRoomFull, "the seat kept for you has run out");
          };
        },
        kRequestPatience);
    return;
  }
  cluster_->Post(
      [this, id = peer.id, name](ClusterDirectory& directory, bool late) -> Completion {
        if (!Reachable(directory, late)) return [this, id] { AnswerUnavailable(id, Kind::JoinRoom); };
        auto [status, claim] = directory.ClaimNamed(name);
        const bool redeemed = status == ClusterStatus::Ok && RedeemIfHere(directory, claim);
        return [this, id, name, status, claim, redeemed] {
          NoteDirectory(status != ClusterStatus::Unavailable);
          Peer* asker = Waiting(id);
          if (status == ClusterStatus::Ok) return TakeClaim(asker, Kind::JoinRoom, claim, redeemed);
          if (!asker) return;
          switch (status) {
            case ClusterStatus::Full: {
              const Room* room = directory_->Find(name);
              if (room && !room->open)
                return Fail(*asker, Kind::JoinRoom, ErrorCode::kRoomClosed, "the room is closed");
              return Fail(*asker, Kind::JoinRoom, ErrorCode::kRoomFull, "the room is full or closed");
            }
            case ClusterStatus::Unavailable:
            case ClusterStatus::Recovering:
              return Fail(*asker, Kind::JoinRoom, ErrorCode::kDirectoryUnavailable, UnavailableText(status));
            default:
              return Fail(*asker, Kind::JoinRoom, ErrorCode::kRoomNotFound, "no room of that name");
          }
        };
      },
      kRequestPatience);
}

void RoomServer::AnswerUnavailable(PeerId id, Kind request) {
  NoteDirectory(false);
  if (Peer* peer = Waiting(id))
    Fail(*peer, request, ErrorCode::kDirectoryUnavailable, cluster::Describe(ClusterStatus::Unavailable));
}

bool RoomServer::RedeemIfHere(ClusterDirectory& directory, const cluster::SeatClaim& claim) {
  // Worker thread: a seat in a room of this node is taken in the same job that claimed it, so the
  // player is seated one directory round trip after asking.
  return claim.node == directory.Options().nodeId && directory.Redeem(claim.room, claim.token);
}

void RoomServer::TakeClaim(Peer* peer, Kind request, const cluster::SeatClaim& claim, bool redeemed) {
  if (claim.node != cluster_->Options().nodeId) {
    if (!peer) {  // the player left while its seat was claimed: the seat goes back
      return cluster_->Post([claim](ClusterDirectory& directory, bool) -> Completion {
        directory.Release(claim.room, claim.token);
        return {};
      });
    }
    Message redirect;
    redirect.kind = Kind::Redirect;
    redirect.text = claim.nodeUrl;
    redirect.name = claim.room;
    redirect.claim = claim.token;
    Send(*peer, redirect);
    return;
  }
  Room* room = directory_->Find(claim.room);
  if (!peer || !room || !redeemed || room->Full()) {
    if (room && redeemed) Publish(*room);  // the directory counted a seat nobody took
    if (!redeemed) {
      cluster_->Post([claim](ClusterDirectory& directory, bool) -> Completion {
        directory.Release(claim.room, claim.token);
        return {};
      });
    }
    if (!peer) return;
    return Fail(*peer, request,
                request == Kind::JoinRandom ? ErrorCode::kNoRoomAvailable : ErrorCode::kRoomNotFound,
                "the room went away");
  }
  EnterRoom(*peer, *room, directory_->ClaimSeat(*room, peer->id, peer->identity), false);
  Publish(*room);
}

}  // namespace rooms
