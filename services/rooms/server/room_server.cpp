#include "services/rooms/server/room_server.h"

#include <enet/enet.h>

#include "engine/net/transport_memory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>

namespace rooms {

using engine::net::DisconnectCause;
using engine::net::RpcTarget;
namespace ErrorCode = engine::net::ErrorCode;
namespace wire = engine::net::wire;
using wire::Kind;
using wire::Message;

namespace {

constexpr double kHousekeepingSeconds = 0.25;
// Several nodes: how often a node renews its entries, and how long they live without renewal.
constexpr double kHeartbeatSeconds = 1.0;
constexpr std::chrono::milliseconds kDirectoryTtl{3000};
// Packets up to this size reach the server so it can name the reason when it closes the
// connection; ENet drops larger ones itself.
constexpr size_t kEnetPacketCeiling = 64 * 1024;

bool IsSceneView(uint32_t viewId) {
  return viewId <= engine::net::kMaxSceneViewId;
}
int OwnerOf(uint32_t viewId) {
  return static_cast<int>(viewId >> engine::net::kActorShift);
}

bool UsableName(std::string_view name) {
  if (name.empty() || name.size() > wire::kMaxNameBytes) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

}  // namespace

struct RoomServer::Peer {
  PeerId id = 0;
  ENetPeer* enet = nullptr;
  uint32_t address = 0;
  bool welcomed = false;
  bool checking = false;  // the token is being checked
  bool closing = false;   // kicked: nothing more is read from it
  std::string identity;
  Room* room = nullptr;
  int actor = 0;
  double connectedAt = 0;
  double lastMessage = 0;
  double allowance = 0;  // messages it may still send now (a token bucket)
  double lastRefill = 0;
};

RoomServer::RoomServer(ServerOptions options)
    : options_(std::move(options)), directory_(MakeLocalRoomDirectory()) {
  if (!options_.authUrl.empty()) tokens_ = std::make_unique<TokenChecker>(options_.authUrl);
}

RoomServer::~RoomServer() {
  if (host_) enet_host_destroy(host_);
  host_ = nullptr;
}

double RoomServer::Now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool RoomServer::Start(std::string& error) {
  if (!engine::net::StartTransport()) {
    error = "the network layer could not start";
    return false;
  }
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, options_.host.c_str()) != 0) {
    error = "--host must be an IPv4 address: " + options_.host;
    return false;
  }
  address.port = options_.port;
  errno = 0;
  host_ = enet_host_create(&address, options_.maxPeers, wire::kChannelCount, 0, 0);
  if (!host_) {
    // ENet keeps no error of its own: errno still holds what the socket or bind call said.
    const int reason = errno;
    error = "cannot listen on udp://" + options_.host + ":" + std::to_string(options_.port) +
            (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string());
    return false;
  }
  host_->maximumPacketSize = kEnetPacketCeiling;
  ENetAddress bound{};
  enet_socket_get_address(host_->socket, &bound);
  port_ = bound.port;
  lastHousekeeping_ = Now();
  return StartCluster(error);
}

void RoomServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    Step(5);
  }
  Shutdown();
}

void RoomServer::Step(uint32_t waitMs) {
  ENetEvent event;
  int got = enet_host_service(host_, &event, waitMs);
  while (got > 0) {
    Peer* peer = nullptr;
    if (event.peer && event.peer->data) {
      auto it = peers_.find(static_cast<PeerId>(reinterpret_cast<uintptr_t>(event.peer->data)));
      if (it != peers_.end()) peer = it->second.get();
    }
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        OnConnect(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (peer) OnReceive(*peer, event.packet->data, event.packet->dataLength, event.channelID);
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (peer) OnDisconnect(*peer);
        event.peer->data = nullptr;
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    got = enet_host_check_events(host_, &event);
  }
  if (tokens_) {
    tokens_->TakeResults(verdicts_);
    for (const auto& verdict : verdicts_) {
      auto it = peers_.find(verdict.peer);
      if (it == peers_.end() || it->second->closing) continue;
      Peer& p = *it->second;
      p.checking = false;
      switch (verdict.verdict) {
        case TokenVerdict::Accepted:
          Welcome(p);
          break;
        case TokenVerdict::Rejected:
          Kick(p, DisconnectCause::AuthRejected, "the access token was refused");
          break;
        case TokenVerdict::Unavailable:
          Kick(p, DisconnectCause::AuthUnavailable, "the access token could not be checked");
          break;
      }
    }
  }
  const double now = Now();
  if (now - lastHousekeeping_ >= kHousekeepingSeconds) {
    lastHousekeeping_ = now;
    Housekeeping();
  }
  if (cluster_ && now - lastHeartbeat_ >= kHeartbeatSeconds) {
    lastHeartbeat_ = now;
    ClusterHeartbeat();
  }
  enet_host_flush(host_);
}

void RoomServer::Shutdown() {
  if (!host_) return;
  if (cluster_) {  // the node and its rooms leave the directory at once, not after the time-to-live
    std::vector<std::string> names;
    directory_->ForEach([&](Room& room) { names.push_back(room.name); });
    cluster_->Leave(names);
  }
  for (auto& [id, peer] : peers_) {
    if (!peer->closing) Kick(*peer, DisconnectCause::ServerShutdown, "the room server is stopping");
  }
  // Give the goodbyes a moment to leave.
  const double until = Now() + 1.0;
  ENetEvent event;
  while (!peers_.empty() && Now() < until) {
    if (enet_host_service(host_, &event, 10) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
      if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer->data) {
        auto it = peers_.find(static_cast<PeerId>(reinterpret_cast<uintptr_t>(event.peer->data)));
        if (it != peers_.end()) Forget(*it->second);
        event.peer->data = nullptr;
      }
    }
  }
  enet_host_flush(host_);
}

// ---- connections ----

void RoomServer::OnConnect(ENetPeer* enetPeer) {
  const uint32_t address = enetPeer->address.host;
  if (perAddress_[address] >= options_.maxPerAddress) {
    ++stats_.disconnectedForLimits;
    enetPeer->data = nullptr;
    enet_peer_disconnect(enetPeer, wire::DisconnectData(DisconnectCause::TooManyConnections));
    return;
  }
  ++perAddress_[address];
  auto peer = std::make_unique<Peer>();
  peer->id = nextPeer_++;
  if (nextPeer_ == 0) nextPeer_ = 1;
  peer->enet = enetPeer;
  peer->address = address;
  peer->connectedAt = peer->lastMessage = peer->lastRefill = Now();
  peer->allowance = options_.burst;
  enetPeer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(peer->id));
  peers_.emplace(peer->id, std::move(peer));
}

void RoomServer::OnDisconnect(Peer& peer) {
  if (peer.room) LeaveRoom(peer, /*keepInactive=*/true);
  Forget(peer);
}

void RoomServer::Forget(Peer& peer) {
  if (peer.room) LeaveRoom(peer, true);
  if (auto it = perAddress_.find(peer.address); it != perAddress_.end() && --it->second <= 0)
    perAddress_.erase(it);
  if (peer.enet) peer.enet->data = nullptr;
  peers_.erase(peer.id);
}

void RoomServer::Kick(Peer& peer, DisconnectCause cause, std::string_view text) {
  if (peer.closing) return;
  Message m;
  m.kind = Kind::Refused;
  m.cause = static_cast<uint8_t>(cause);
  m.text = text;
  Send(peer, m);
  peer.closing = true;
  if (peer.room) LeaveRoom(peer, /*keepInactive=*/true);
  enet_peer_disconnect_later(peer.enet, wire::DisconnectData(cause));
  std::fprintf(stderr, "switchback-rooms: closed connection %u: %.*s\n", peer.id,
               static_cast<int>(text.size()), text.data());
}

void RoomServer::Welcome(Peer& peer) {
  peer.welcomed = true;
  Message m;
  m.kind = Kind::Welcome;
  m.region = options_.region;
  Send(peer, m);
}

void RoomServer::OnReceive(Peer& peer, const uint8_t* data, size_t size, uint8_t channel) {
  if (peer.closing) return;
  ++stats_.received;
  const double now = Now();
  peer.lastMessage = now;
  peer.allowance = std::min(options_.burst, peer.allowance + (now - peer.lastRefill) * options_.maxRate);
  peer.lastRefill = now;
  if (peer.allowance < 1) {
    ++stats_.disconnectedForLimits;
    Kick(peer, DisconnectCause::RateLimited, "too many messages");
    return;
  }
  peer.allowance -= 1;
  if (size > wire::kMaxMessageBytes) {
    ++stats_.disconnectedForLimits;
    Kick(peer, DisconnectCause::MessageTooLarge, "a message was larger than the limit");
    return;
  }
  const auto error = wire::Decode(std::span<const uint8_t>(data, size), message_, scratch_);
  if (error != wire::DecodeError::None) {
    ++stats_.dropped;
    if (!peer.welcomed) Kick(peer, DisconnectCause::ProtocolError, "the first message must be Hello");
    return;
  }
  const Message& m = message_;
  if (wire::ChannelOf(m.kind) != channel && m.kind != Kind::Position) {
    ++stats_.dropped;  // room operations only on the reliable channel
    return;
  }
  if (!peer.welcomed) {
    if (m.kind == Kind::Hello && !peer.checking) {
      HandleHello(peer, m);
    } else if (!peer.checking) {
      Kick(peer, DisconnectCause::ProtocolError, "the first message must be Hello");
    } else {
      ++stats_.dropped;
    }
    return;
  }
  switch (m.kind) {
    case Kind::JoinRandom:
      HandleJoinRandom(peer);
      break;
    case Kind::CreateRoom:
      HandleCreate(peer, m);
      break;
    case Kind::JoinRoom:
      HandleJoin(peer, m);
      break;
    case Kind::LeaveRoom:
      HandleLeave(peer, m.flag);
      break;
    case Kind::SetOpen:
      HandleSetOpen(peer, m);
      break;
    case Kind::Rpc:
      HandleRpc(peer, m);
      break;
    case Kind::Instantiate:
      HandleInstantiate(peer, m);
      break;
    case Kind::Destroy:
      HandleDestroy(peer, m);
      break;
    case Kind::LoadScene:
      HandleLoadScene(peer, m);
      break;
    case Kind::Position:
      HandlePosition(peer, m);
      break;
    default:
      ++stats_.dropped;
      break;  // a server's message, or a second Hello
  }
}

void RoomServer::HandleHello(Peer& peer, const Message& m) {
  if (m.version != wire::kProtocolVersion) {
    Kick(peer, DisconnectCause::ProtocolMismatch,
         "this server speaks protocol version " + std::to_string(wire::kProtocolVersion));
    return;
  }
  if (!options_.appId.empty() && m.appId != options_.appId) {
    Kick(peer, DisconnectCause::AppRejected, "this server does not serve that application");
    return;
  }
  peer.identity.assign(m.token);
  if (tokens_) {
    peer.checking = true;
    tokens_->Check(peer.id, std::string(m.token));
    return;
  }
  Welcome(peer);
}

void RoomServer::Housekeeping() {
  const double now = Now();
  std::vector<Peer*> idle;
  for (auto& [id, peer] : peers_) {
    if (peer->closing) continue;
    if (!peer->welcomed && !peer->checking && now - peer->connectedAt > options_.helloSeconds) {
      idle.push_back(peer.get());
    } else if (peer->welcomed && now - peer->lastMessage > options_.idleSeconds) {
      idle.push_back(peer.get());
    }
  }
  for (Peer* peer : idle) {
    if (peer->welcomed) {
      Kick(*peer, DisconnectCause::IdleTimeout, "idle for too long");
    } else {
      Kick(*peer, DisconnectCause::ProtocolError, "no Hello came");
    }
  }
  // Seats kept for inactive players run out.
  std::vector<std::pair<std::string, int>> expired;
  directory_->ForEach([&](Room& room) {
    for (const auto& seat : room.seats)
      if (!seat.Active() && seat.inactiveUntil <= now) expired.emplace_back(room.name, seat.actor);
  });
  for (auto& [name, actor] : expired) {
    if (Room* room = directory_->Find(name)) GiveUpSeat(*room, actor, /*tellLeft=*/false);
  }
}

// ---- rooms ----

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
  if (cluster_) return ClusterJoinRandom(peer);
  Room* room = directory_->FindJoinable();
  if (!room) return Fail(peer, Kind::JoinRandom, ErrorCode::kNoRoomAvailable, "no open room has a free seat");
  EnterRoom(peer, *room, directory_->ClaimSeat(*room, peer.id, peer.identity), false);
}

void RoomServer::HandleCreate(Peer& peer, const Message& m) {
  if (peer.room) return Fail(peer, Kind::CreateRoom, ErrorCode::kInvalidRequest, "already in a room");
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
  if (cluster_ && !ClusterReserve(peer, request)) return;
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
    return EnterRoom(peer, *room, kept->actor, true);
  }
  if (!room->open) return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomClosed, "the room is closed");
  if (room->Full()) return Fail(peer, Kind::JoinRoom, ErrorCode::kRoomFull, "the room is full");
  EnterRoom(peer, *room, directory_->ClaimSeat(*room, peer.id, peer.identity), false);
}

void RoomServer::EnterRoom(Peer& peer, Room& room, int actor, bool rejoined) {
  (void)rejoined;
  peer.room = &room;
  peer.actor = actor;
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
  Send(peer, joined);
  // What a late joiner must build: the scene first, then the objects made since it loaded.
  if (room.scene) SendBytes(peer, *room.scene, wire::kReliableChannel);
  for (const auto& object : room.objects)
    SendBytes(peer, object.instantiated, wire::kReliableChannel);
  Message entered;
  entered.kind = Kind::PlayerEntered;
  entered.actor = actor;
  Broadcast(room, entered, peer.id);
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
  if (master && master->Active()) return;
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
  if (cluster_) cluster_->Remove(room.name);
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
    if (Seat* master = room->SeatOf(room->master); master && master->Active()) {
      auto it = peers_.find(master->peer);
      if (it != peers_.end()) Send(*it->second, event);
    }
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
  for (const auto& seat : room->seats) {
    if (!seat.Active() || seat.peer == peer.id) continue;
    if (auto it = peers_.find(seat.peer); it != peers_.end()) SendBytes(*it->second, object.instantiated, 0);
  }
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
  for (const auto& seat : room->seats) {
    if (!seat.Active() || seat.peer == peer.id) continue;
    if (auto it = peers_.find(seat.peer); it != peers_.end()) SendBytes(*it->second, bytes, 0);
  }
  room->scene = std::move(bytes);
}

void RoomServer::HandlePosition(Peer& peer, const Message& m) {
  Room* room = RoomOf(peer);
  const bool mine =
      room && (IsSceneView(m.viewId) ? room->master == peer.actor : OwnerOf(m.viewId) == peer.actor);
  if (!mine) {
    ++stats_.dropped;
    return;
  }
  Message event = m;
  event.kind = Kind::PositionEvent;
  Broadcast(*room, event, peer.id);
}

// ---- sending ----

// ---- several nodes ----
// With a shared directory every name and every seat is taken there, in one atomic step, so two
// nodes never give out the same name or the last seat twice. A player sent to another node takes
// the seat claimed for it there (JoinRoom with the claim). While Redis cannot be reached, the rooms
// of this node go on and new room requests fail with a reason; the heartbeat reconnects.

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
    std::cerr << "switchback-rooms: warning: the room directory at " << options_.redisUrl
              << " cannot be reached yet; new rooms wait for it\n";
    clusterWasAvailable_ = false;
  }
  lastHeartbeat_ = Now();
  return true;
}

void RoomServer::ClusterHeartbeat() {
  std::vector<cluster::SharedRoom> rooms;
  directory_->ForEach([&](Room& room) {
    rooms.push_back(
        {room.name, room.open, room.visible, static_cast<int>(room.seats.size()), room.maxPlayers});
  });
  cluster_->Heartbeat(rooms);
  WatchDirectory();
}

void RoomServer::WatchDirectory() {
  const bool available = cluster_->Available();
  if (available == clusterWasAvailable_) return;
  std::cerr << "switchback-rooms: the room directory " << (available ? "is back" : "cannot be reached")
            << "\n";
  clusterWasAvailable_ = available;
}

void RoomServer::Publish(const Room& room) {
  if (!cluster_ || !cluster_->Available()) return;  // the next heartbeat writes it
  cluster_->Update(
      {room.name, room.open, room.visible, static_cast<int>(room.seats.size()), room.maxPlayers});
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

bool RoomServer::Send(Peer& peer, const Message& m) {
  if (!wire::Encode(m, encoded_)) return false;
  return SendBytes(peer, encoded_, wire::ChannelOf(m.kind));
}

bool RoomServer::SendBytes(Peer& peer, const std::vector<uint8_t>& bytes, uint8_t channel) {
  if (peer.closing && channel != wire::kReliableChannel) return false;
  const uint32_t flags = channel == wire::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return false;
  if (enet_peer_send(peer.enet, channel, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  ++stats_.sent;
  return true;
}

void RoomServer::Broadcast(Room& room, const Message& m, PeerId except) {
  if (!wire::Encode(m, encoded_)) return;
  const uint8_t channel = wire::ChannelOf(m.kind);
  const uint32_t flags = channel == wire::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = nullptr;
  for (const auto& seat : room.seats) {
    if (!seat.Active() || seat.peer == except) continue;
    auto it = peers_.find(seat.peer);
    if (it == peers_.end() || it->second->closing) continue;
    if (!packet) packet = enet_packet_create(encoded_.data(), encoded_.size(), flags);
    if (!packet) return;
    if (enet_peer_send(it->second->enet, channel, packet) == 0) ++stats_.sent;
  }
  // ENet frees a packet once every peer it was queued for has sent it; one queued nowhere is ours.
  if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
}

}  // namespace rooms
