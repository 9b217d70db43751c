// The room server's room operations: join random, create, join by name, leave, seats kept for
// players who left inactive, the room master, and the relay of calls, objects, scenes and
// positions to the room's other players (each checked: the sender owns the view, only the master
// loads scenes or opens the room).
#include <enet/enet.h>

#include <utility>

#include "services/rooms/metrics/room_metrics.h"
#include "services/rooms/server/room_server.h"
#include "services/rooms/server/room_server_peer.h"

namespace rooms {

Room* RoomServer::RoomOf(const Peer& peer) {
  return peer.room;
}

void RoomServer::Fail(Peer& peer, Kind request, int16_t code, std::string_view text) {
  Message m;
  m.kind = Kind::RoomFailed;
  m.requestKind = request;
  m.code = code;
  m.text = text;
  Send(peer, m);
}

void RoomServer::HandleJoinRandom(Peer& peer) {
  if (peer.room) return Fail(peer, Kind::JoinRandom, ErrorCode::kInvalidRequest, "already in a room");
  if (RefusedWhileDraining(peer, Kind::JoinRandom)) return;
  if (cluster_) return ClusterJoinRandom(peer);
  Room* room = directory_->FindJoinable();
  if (!room) return Fail(peer, Kind::JoinRandom, ErrorCode::kNoRoomAvailable, "no open room has a free seat");
  EnterRoom(peer, *room, directory_->ClaimSeat(*room, peer.id, peer.identity), false);
}

void RoomServer::HandleCreate(Peer& peer, const Message& m) {
  if (peer.room) return Fail(peer, Kind::CreateRoom, ErrorCode::kInvalidRequest, "already in a room");
  if (RefusedWhileDraining(peer, Kind::CreateRoom)) return;
  if (!UsableName(m.name))
    return Fail(peer, Kind::CreateRoom, ErrorCode::kInvalidName, "the room name cannot be used");
  if (directory_->Count() >= options_.maxRooms)
    return Fail(peer, Kind::CreateRoom, ErrorCode::kServerFull, "the server holds its maximum of rooms");
  RoomRequest request;
  request.name.assign(m.name);
  request.visible = m.visible;
  request.open = m.open;
  request.maxPlayers =
      m.maxPlayers == 0 || m.maxPlayers > wire::kMaxRoomPlayers ? wire::kMaxRoomPlayers : m.maxPlayers;
  if (m.flag && request.visible && request.open) {  // a seat in a waiting room beats a new room
    if (cluster_) return ClusterJoinOrCreate(peer, request);
    if (Room* waiting = directory_->FindJoinable(request.maxPlayers))
      return EnterRoom(peer, *waiting, directory_->ClaimSeat(*waiting, peer.id, peer.identity), false);
  }
  if (cluster_) return ClusterReserve(peer, request);
  CreateReserved(peer, request);
}

void RoomServer::CreateReserved(Peer& peer, const RoomRequest& request) {
  Room* room = directory_->Create(request);
  if (!room) return Fail(peer, Kind::CreateRoom, ErrorCode::kNameTaken, "a room of that name exists");
  EnterRoom(peer, *room, directory_->ClaimSeat(*room, peer.id, peer.identity), false);
  Publish(*room);
}

void RoomServer::HandleJoin(Peer& peer, const Message& m) {
  if (peer.room) return Fail(peer, Kind::JoinRoom, ErrorCode::kInvalidRequest, "already in a room");
  if (!UsableName(m.name))
    return Fail(peer, Kind::JoinRoom, ErrorCode::kInvalidName, "the room name cannot be used");
  Room* room = directory_->Find(m.name);
  if (cluster_ && !(room && room->InactiveSeatFor(peer.identity))) return ClusterJoin(peer, m);
  if (!room) return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomNotFound, "no room of that name");
  if (Seat* kept = room->InactiveSeatFor(peer.identity)) {
    kept->peer = peer.id;
    return EnterRoom(peer, *room, kept->actor, true, m.stamp);
  }
  if (!room->open) return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomClosed, "the room is closed");
  if (room->Full()) return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomFull, "the room is full");
  EnterRoom(peer, *room, directory_->ClaimSeat(*room, peer.id, peer.identity), false);
}

void RoomServer::EnterRoom(Peer& peer, Room& room, int actor, bool rejoined, uint32_t received) {
  peer.room = &room;
  peer.actor = actor;
  NoteFastRoute(peer);
  bool wasHeld = false;
  if (rejoined) {
    if (Seat* seat = room.SeatOf(actor)) wasHeld = std::exchange(seat->held, false);
  }
  if (room.master == 0) room.master = actor;
  std::vector<int32_t> actors;
  for (const auto& seat : room.seats)
    if (seat.Active()) actors.push_back(seat.actor);
  Message joined;
  joined.kind = Kind::Joined;
  joined.name = room.name;
  joined.visible = room.visible;
  joined.open = room.open;
  joined.maxPlayers = room.maxPlayers;
  joined.actor = actor;
  joined.master = room.master;
  joined.actors = actors;
  Seat* seat = room.SeatOf(actor);
  // Back after a drop with everything it missed still kept: the missed part of its stream, in
  // order. Otherwise what a late joiner must build: the scene first, then the objects made since.
  const uint32_t count = seat ? seat->streamCount : 0;
  // A resume gives what it received plus one (0 is an ordinary join).
  const bool resume = wasHeld && received > 0;
  received = resume ? received - 1 : 0;
  const bool replay = resume && seat && received <= count && count - received <= seat->recent.size();
  joined.stamp = replay ? received : count;
  joined.received = seat ? seat->requestsHeard : 0;
  Send(peer, joined);
  if (replay) {
    for (size_t i = seat->recent.size() - (count - received); i < seat->recent.size(); ++i)
      SendBytes(peer, seat->recent[i], wire::kReliableChannel);
  } else if (seat) {
    if (room.scene) SendToSeat(*seat, *room.scene);
    for (const auto& object : room.objects)
      SendToSeat(*seat, object.instantiated);
  }
  Message entered;
  entered.kind = Kind::PlayerEntered;
  entered.actor = actor;
  Broadcast(room, entered, peer.id);
  NoteMatchStart(room);
}

void RoomServer::HandleLeave(Peer& peer, bool keepInactive) {
  if (!peer.room) {
    ++stats_.dropped;
    return;
  }
  LeaveRoom(peer, keepInactive);
  Message m;
  m.kind = Kind::LeftRoom;
  Send(peer, m);
}

void RoomServer::LeaveRoom(Peer& peer, bool keepInactive) {
  Room* room = peer.room;
  if (!room) return;
  const int actor = peer.actor;
  peer.room = nullptr;
  peer.actor = 0;
  Seat* seat = room->SeatOf(actor);
  if (!seat) return;
  if (keepInactive) {
    seat->peer = 0;
    seat->inactiveUntil = Now() + options_.inactiveSeconds;
    Message left;
    left.kind = Kind::PlayerLeft;
    left.actor = actor;
    left.flag = true;
    Broadcast(*room, left, 0);
    PassMasterIfNeeded(*room);
    CloseIfEmpty(*room);
  } else {
    seat->peer = 0;
    GiveUpSeat(*room, actor, /*tellLeft=*/true);
  }
}

void RoomServer::HoldSeat(Peer& peer) {
  Room* room = peer.room;
  if (!room) return;
  Seat* seat = room->SeatOf(peer.actor);
  peer.room = nullptr;
  peer.actor = 0;
  if (!seat) return;
  // Nobody is told yet: for the others a player back within the seat's time was never gone. The
  // time counts from the last thing heard, so a player who is really gone is given up on time.
  seat->peer = 0;
  seat->held = true;
  seat->inactiveUntil =
      std::max(peer.lastHeard, Now() - options_.seatTimeoutSeconds) + options_.seatTimeoutSeconds;
}

void RoomServer::GiveUpSeat(Room& room, int actor, bool tellLeft) {
  // Its objects go for everyone who stays.
  Message destroyed;
  destroyed.kind = Kind::Destroyed;
  std::vector<uint32_t> owned;
  for (const auto& object : room.objects)
    if (object.owner == actor) owned.push_back(object.viewId);
  for (uint32_t viewId : owned) {
    destroyed.viewId = viewId;
    Broadcast(room, destroyed, 0);
    room.RemoveObject(viewId);
  }
  if (const Seat* given = room.SeatOf(actor); given != nullptr && given->held) room.playerLost = true;
  std::erase_if(room.seats, [&](const Seat& s) { return s.actor == actor; });
  if (tellLeft) {  // an inactive player's leaving was told when it went inactive
    Message left;
    left.kind = Kind::PlayerLeft;
    left.actor = actor;
    left.flag = false;
    Broadcast(room, left, 0);
  }
  PassMasterIfNeeded(room);
  Publish(room);
  CloseIfEmpty(room);
}

void RoomServer::PassMasterIfNeeded(Room& room) {
  const Seat* master = room.SeatOf(room.master);
  // A master whose link dropped stays master while its seat is held: nobody else starts making
  // the room's objects for a player who is about to be back.
  if (master && (master->Active() || master->held)) return;
  const int next = room.LowestActiveActor();
  room.master = next;
  if (next == 0) return;
  Message m;
  m.kind = Kind::MasterSwitched;
  m.actor = next;
  Broadcast(room, m, 0);
}

void RoomServer::CloseIfEmpty(Room& room) {
  if (room.ActiveCount() > 0) return;
  for (const Seat& seat : room.seats)
    if (seat.held) return;  // a dropped player is coming back to it
  if (cluster_) Unpublish(room.name);
  NoteMatchEnd(room);
  directory_->Close(room);  // seats kept for inactive players go with it
}

void RoomServer::HandleSetOpen(Peer& peer, const Message& m) {
  Room* room = RoomOf(peer);
  if (!room || room->master != peer.actor) {
    ++stats_.dropped;
    return;
  }
  room->open = m.open;
  Publish(*room);
  Message changed;
  changed.kind = Kind::OpenChanged;
  changed.open = m.open;
  Broadcast(*room, changed, peer.id);
}

void RoomServer::HandleRpc(Peer& peer, const Message& m) {
  Room* room = RoomOf(peer);
  if (!room || (!IsSceneView(m.viewId) && !room->SeatOf(OwnerOf(m.viewId)))) {
    ++stats_.dropped;
    return;
  }
  Message event;
  event.kind = Kind::RpcEvent;
  event.actor = peer.actor;
  event.viewId = m.viewId;
  event.method = m.method;
  event.args = m.args;
  if (m.target == RpcTarget::MasterClient) {
    if (room->master == peer.actor) return;  // the sender ran it itself
    if (Seat* master = room->SeatOf(room->master); master && wire::Encode(event, encoded_))
      SendToSeat(*master, encoded_);
    return;
  }
  Broadcast(*room, event, peer.id);
}

void RoomServer::HandleInstantiate(Peer& peer, const Message& m) {
  Room* room = RoomOf(peer);
  if (!room || IsSceneView(m.viewId) || OwnerOf(m.viewId) != peer.actor || m.path.empty() ||
      room->Object(m.viewId)) {
    ++stats_.dropped;
    return;
  }
  Message event = m;
  event.kind = Kind::Instantiated;
  event.actor = peer.actor;
  CachedObject object;
  object.viewId = m.viewId;
  object.owner = peer.actor;
  if (!wire::Encode(event, object.instantiated)) {
    ++stats_.dropped;
    return;
  }
  for (auto& seat : room->seats)
    if (seat.peer != peer.id) SendToSeat(seat, object.instantiated);
  room->objects.push_back(std::move(object));
  while (room->objects.size() > options_.maxCachedObjects)
    room->objects.pop_front();
}

void RoomServer::HandleDestroy(Peer& peer, const Message& m) {
  Room* room = RoomOf(peer);
  if (!room || IsSceneView(m.viewId) || OwnerOf(m.viewId) != peer.actor) {
    ++stats_.dropped;
    return;
  }
  room->RemoveObject(m.viewId);
  Message event;
  event.kind = Kind::Destroyed;
  event.viewId = m.viewId;
  Broadcast(*room, event, peer.id);
}

void RoomServer::HandleLoadScene(Peer& peer, const Message& m) {
  Room* room = RoomOf(peer);
  if (!room || room->master != peer.actor || (m.sceneIndex < 0 && m.path.empty())) {
    ++stats_.dropped;
    return;
  }
  Message event = m;
  event.kind = Kind::SceneLoaded;
  std::vector<uint8_t> bytes;
  if (!wire::Encode(event, bytes)) {
    ++stats_.dropped;
    return;
  }
  // The old scene's objects went with it on every device.
  room->objects.clear();
  for (auto& seat : room->seats)
    if (seat.peer != peer.id) SendToSeat(seat, bytes);
  room->scene = std::move(bytes);
}

void RoomServer::HandlePosition(Peer& peer, const Message& m, std::span<const uint8_t> bytes) {
  Room* room = RoomOf(peer);
  const bool mine =
      room && (IsSceneView(m.viewId) ? room->master == peer.actor : OwnerOf(m.viewId) == peer.actor);
  if (!mine) {
    ++stats_.dropped;
    return;
  }
  RelayPosition(*room, m, bytes, peer.id);
}

}  // namespace rooms
