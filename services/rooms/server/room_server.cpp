// The room server's loop and its connections: the ENet hosts, the handshake (Hello, the token
// check, the welcome), limits on every peer, and the dispatch of each request to its handler.
// Room operations are in room_operations.cpp, the shared directory in room_cluster.cpp, and
// sending in room_sending.cpp.
#include "services/rooms/server/room_server.h"

#include <enet/enet.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <thread>

#include "engine/core/log.h"
#include "engine/net/transport_memory.h"
#include "services/rooms/metrics/room_metrics.h"
#include "services/rooms/server/room_server_peer.h"
#include "services/rooms/sockets/socket_batches.h"

namespace rooms {

namespace {

constexpr double kHousekeepingSeconds = 0.25;
// Packets up to this size reach the server so it can name the reason when it closes the
// connection; ENet drops larger ones itself.
constexpr size_t kEnetPacketCeiling = 64 * 1024;
constexpr int kServiceRoundsPerPass = 8;               // then the other hosts get their turn
constexpr enet_uint32 kEnetDatagramsPerService = 256;  // ENet's most per service call
// A pass that took fewer datagrams than this was cheap: the next one does not wait for the tick,
// so a lightly loaded server answers at once.
constexpr uint64_t kDatagramsWorthATick = 8;
// Socket buffers above ENet's 256 KiB, so that a tick's datagrams at ten thousand players fit,
// but not far above: a server that falls behind should lose positions, which are stale by then,
// rather than queue tens of milliseconds of them (the kernel caps these at net.core.rmem_max and
// wmem_max, and doubles them for its own bookkeeping).
constexpr int kSocketBufferBytes = 1024 * 1024;
constexpr size_t kEnetPeerLimit = 4095;

// Hosts for `players` when one holds at most `perHost`, and the slots each gets: the kernel spreads
// clients over the sockets by a hash of their address, so no host gets exactly its share; the
// server's own count of connections keeps the total.
std::pair<size_t, size_t> HostSizes(size_t players, size_t perHost) {
  perHost = std::clamp<size_t>(perHost, 1, kEnetPeerLimit);
  const size_t hosts = (std::max<size_t>(players, 1) + perHost - 1) / perHost;
  // A few slots over the count, so that a player past it is told the server is full instead of
  // finding no slot (ENet does not answer a connect it has no slot for).
  constexpr size_t kToldFull = 4;
  if (hosts == 1) return {1, std::min(kEnetPeerLimit, std::max<size_t>(players, 1) + kToldFull)};
  const size_t share = (players + hosts - 1) / hosts;
  const auto spread = static_cast<size_t>(3 * std::sqrt(static_cast<double>(share))) + share / 10 + 4;
  return {hosts, std::min(kEnetPeerLimit, share + spread + kToldFull)};
}

}  // namespace

RoomServer::RoomServer(ServerOptions options)
    : options_(std::move(options)), directory_(MakeLocalRoomDirectory()), fastKeys_(options_.maxPeers) {
  if (!options_.authUrl.empty()) tokens_ = std::make_unique<TicketChecker>(options_.authUrl);
}

RoomServer::~RoomServer() {
  socket_batches::Flush();
  for (ENetHost* host : hosts_) {
    socket_batches::Unwatch(host->socket);
    enet_host_destroy(host);
  }
  hosts_.clear();
}

uint64_t RoomServer::DatagramsSent() const {
  uint64_t total = 0;
  for (const ENetHost* host : hosts_)
    total += host->totalSentPackets;
  return total + stats_.fastSent;
}

// Seconds on the steady clock, so setting the wall clock cannot expire seats or connections. Only
// differences between two values mean anything.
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
  if (!CreateHosts(error)) return false;
  lastHousekeeping_ = Now();
  return StartCluster(error);
}

bool RoomServer::CreateHosts(std::string& error) {
  const auto [count, slots] = HostSizes(options_.maxPeers, options_.peersPerHost);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  ENetAddress address{};
  enet_address_set_host_ip(&address, options_.host.c_str());
  where.sin_addr.s_addr = address.host;
  where.sin_port = htons(options_.port);
  for (size_t i = 0; i < count; ++i) {
    // Unbound (no address), so that the socket can share the port before it binds.
    ENetHost* host = enet_host_create(nullptr, slots, wire::kChannelCount, 0, 0);
    if (!host) {
      error = "cannot create the network host";
      return false;
    }
    hosts_.push_back(host);
    const int one = 1;
    errno = 0;
    // Several sockets on one port only when one host cannot hold the players; a single one stays
    // exclusive, so a second server on its port fails to start instead of taking half the traffic.
    if ((count > 1 && setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0) ||
        bind(host->socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
      // ENet keeps no error of its own: errno still holds what the socket or bind call said.
      const int reason = errno;
      error = "cannot listen on udp://" + options_.host + ":" + std::to_string(options_.port) +
              (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string());
      return false;
    }
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    enet_socket_get_address(host->socket, &host->address);
    where.sin_port = htons(host->address.port);  // port 0: the others join the one the first got
    host->maximumPacketSize = kEnetPacketCeiling;
    // The per-address cap holds for handshakes too: forged connects from one address take at most
    // that many slots, not all of them (the check after the handshake alone let them fill the
    // host). One over it, so the first connection past the cap gets through to be told why.
    host->duplicatePeers = static_cast<size_t>(std::max(1, options_.maxPerAddress)) + 1;
    host->intercept = &RoomServer::InterceptDatagram;  // positions outside ENet
    if (options_.batchSockets) socket_batches::Watch(host->socket);
  }
  port_ = hosts_.front()->address.port;
  return true;
}

void RoomServer::Run(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    Step(5);
  }
  Drain();
  Shutdown();
}

void RoomServer::WaitForTraffic(uint32_t waitMs) {
  std::vector<pollfd> sockets;
  sockets.reserve(hosts_.size());
  for (ENetHost* host : hosts_)
    sockets.push_back({host->socket, POLLIN, 0});
  // Datagrams already read in a batch are waiting too, though the sockets no longer show them.
  poll(sockets.data(), sockets.size(), socket_batches::HasReceived() ? 0 : static_cast<int>(waitMs));
}

void RoomServer::Dispatch(ENetEvent& event) {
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
      if (peer) OnDisconnect(*peer, event.data);
      event.peer->data = nullptr;
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

void RoomServer::ServiceHost(ENetHost* host) {
  const ServicingScope scope(this);
  for (int round = 0; round < kServiceRoundsPerPass; ++round) {
    const enet_uint32 before = host->totalReceivedPackets;
    ENetEvent event;
    bool connected = false;
    int got = enet_host_service(host, &event, 0);
    while (got > 0) {
      connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
      Dispatch(event);
      got = enet_host_check_events(host, &event);
    }
    TakeFastPositions(host);
    socket_batches::Flush();  // the acknowledgements ENet sent meanwhile
    // ENet's service reads until the socket is empty, or a full batch, or a handshake completes
    // (it returns early with the connect). Only then is there more to read now: every service walks
    // the host's whole peer table twice, so a round that emptied the socket is the last.
    if (!connected && host->totalReceivedPackets - before < kEnetDatagramsPerService) break;
  }
}

void RoomServer::FlushHosts() {
  if (!queued_) return;
  queued_ = false;
  for (ENetHost* host : hosts_)
    enet_host_flush(host);
  socket_batches::Flush();
}

void RoomServer::Step(uint32_t waitMs) {
  WaitForTraffic(waitMs);
  // One pass a tick at most: what came meanwhile is handled in one go, and the replies to it leave
  // in one flush, a datagram per peer however many messages it has.
  const double sincePass = Now() - lastPass_;
  if (lastPassDatagrams_ >= kDatagramsWorthATick && sincePass < options_.tickMs / 1000)
    std::this_thread::sleep_for(std::chrono::duration<double>(options_.tickMs / 1000 - sincePass));
  lastPass_ = Now();
  uint64_t before = 0;
  for (const ENetHost* host : hosts_)
    before += host->totalReceivedPackets;
  for (ENetHost* host : hosts_)
    ServiceHost(host);
  lastPassDatagrams_ = 0;
  for (const ENetHost* host : hosts_)
    lastPassDatagrams_ += host->totalReceivedPackets;
  lastPassDatagrams_ -= before;
  if (tokens_) {
    tokens_->TakeResults(verdicts_);
    for (const auto& verdict : verdicts_) {
      auto it = peers_.find(verdict.peer);
      if (it == peers_.end() || it->second->closing) continue;
      Peer& p = *it->second;
      p.checking = false;
      switch (verdict.verdict) {
        case TokenVerdict::Accepted:
          p.identity = "user:" + verdict.identity;
          Welcome(p);
          break;
        case TokenVerdict::Rejected:
          Kick(p, DisconnectCause::AuthRejected, "the room ticket was refused");
          break;
        case TokenVerdict::Unavailable:
          Kick(p, DisconnectCause::AuthUnavailable, "the room ticket could not be checked");
          break;
      }
    }
  }
  const double now = Now();
  if (now - lastHousekeeping_ >= kHousekeepingSeconds) {
    lastHousekeeping_ = now;
    Housekeeping();
  }
  if (cluster_) cluster_->RunCompletions();
  if (cluster_ && now - lastHeartbeat_ >= kHeartbeatSeconds) {
    lastHeartbeat_ = now;
    ClusterHeartbeat();
  }
  FlushHosts();
}

void RoomServer::Shutdown() {
  if (hosts_.empty()) return;
  stopping_ = true;
  directory_->ForEach([&](Room& room) { NoteMatchEnd(room); });
  if (cluster_)
    LeaveCluster();  // the node and its rooms leave the directory at once, not after the time-to-live
  for (auto& [id, peer] : peers_) {
    if (!peer->closing) Kick(*peer, DisconnectCause::ServerShutdown, "the room server is stopping");
  }
  // Give the goodbyes a moment to leave.
  const double until = Now() + 1.0;
  ENetEvent event;
  while (!peers_.empty() && Now() < until) {
    WaitForTraffic(10);
    for (ENetHost* host : hosts_) {
      while (enet_host_service(host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer->data) {
          auto it = peers_.find(static_cast<PeerId>(reinterpret_cast<uintptr_t>(event.peer->data)));
          if (it != peers_.end()) Forget(*it->second);
          event.peer->data = nullptr;
        }
      }
    }
    socket_batches::Flush();
  }
  for (ENetHost* host : hosts_)
    enet_host_flush(host);
  socket_batches::Flush();
}

// ---- connections ----

void RoomServer::OnConnect(ENetPeer* enetPeer) {
  const uint32_t address = enetPeer->address.host;
  if (peers_.size() >= options_.maxPeers) {  // the hosts have slots to spare; the server is full
    ++stats_.disconnectedForLimits;
    enetPeer->data = nullptr;
    enet_peer_disconnect(enetPeer, wire::DisconnectData(DisconnectCause::TooManyConnections));
    queued_ = true;
    return;
  }
  if (perAddress_[address] >= options_.maxPerAddress) {
    ++stats_.disconnectedForLimits;
    Metrics().HandshakeRefused(static_cast<uint8_t>(DisconnectCause::TooManyConnections));
    enetPeer->data = nullptr;
    enet_peer_disconnect(enetPeer, wire::DisconnectData(DisconnectCause::TooManyConnections));
    queued_ = true;
    return;
  }
  ++perAddress_[address];
  auto peer = std::make_unique<Peer>();
  peer->id = nextPeer_++;
  if (nextPeer_ == 0) nextPeer_ = 1;
  peer->enet = enetPeer;
  peer->address = address;
  peer->connectedAt = peer->lastMessage = peer->lastRefill = peer->lastHeard = Now();
  // A link silent for about 3 s is a drop here (the seat is then held for the resume); ENet's
  // own default waits up to 30 s.
  enet_peer_timeout(enetPeer, 0, 3000, 4000);
  // ENet thins out unreliable sends to a peer whose round trips grow longer than their usual spread;
  // the pass a tick makes the server's own answers vary by up to a tick, which is no congestion of
  // the player's link. The relay of positions is not thinned for it.
  enetPeer->packetThrottleDeceleration = 0;
  peer->allowance = options_.burst;
  enetPeer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(peer->id));
  peers_.emplace(peer->id, std::move(peer));
}

void RoomServer::OnDisconnect(Peer& peer, uint32_t data) {
  // A goodbye from the client is a departure, told at once; silence is a drop, held quietly for
  // a resume (ENet reports a timeout with no data).
  const bool clean = data != 0;
  if (peer.room) {
    if (clean) {
      LeaveRoom(peer, /*keepInactive=*/true);
    } else {
      HoldSeat(peer);
    }
  }
  if (auto it = sessions_.find(peer.session); it != sessions_.end() && it->second.peer == peer.id) {
    if (clean) {
      sessions_.erase(it);
    } else {
      it->second.peer = 0;
      it->second.endsAt =
          std::max(peer.lastHeard, Now() - options_.seatTimeoutSeconds) + options_.seatTimeoutSeconds;
    }
  }
  Forget(peer);
}

void RoomServer::Forget(Peer& peer) {
  if (peer.room) LeaveRoom(peer, true);
  if (auto it = perAddress_.find(peer.address); it != perAddress_.end() && --it->second <= 0)
    perAddress_.erase(it);
  if (peer.enet) peer.enet->data = nullptr;
  if (peer.fastKey != 0) fastKeys_.Erase(peer.fastKey);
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
  if (!peer.welcomed) Metrics().HandshakeRefused(static_cast<uint8_t>(cause));
  sessions_.erase(peer.session);  // a connection the server closed is not resumed
  peer.session.clear();
  // The JSON log names the room the connection was in.
  std::optional<engine::log::ScopedField> room;
  if (peer.room) room.emplace("room", peer.room->name);
  if (peer.room) LeaveRoom(peer, /*keepInactive=*/true);
  enet_peer_disconnect_later(peer.enet, wire::DisconnectData(cause));
  queued_ = true;
  // Routine: limits and refusals close connections all day long.
  engine::log::Info("closed connection {}: {}", peer.id, text);
}

void RoomServer::Welcome(Peer& peer) {
  peer.welcomed = true;
  if (peer.session.empty()) {
    // The session's secret: 128 bits from the system's random source, the only key to resume it.
    std::random_device device;
    char secret[33];
    std::snprintf(secret, sizeof secret, "%08x%08x%08x%08x", device(), device(), device(), device());
    peer.session = secret;
    sessions_[peer.session] = Session{peer.identity, peer.id, 0};
  }
  Message m;
  m.kind = Kind::Welcome;
  m.region = options_.region;
  m.session = peer.session;
  Send(peer, m);
  GiveFastKey(peer);
}

void RoomServer::Resume(Peer& peer, std::string_view secret) {
  auto it = sessions_.find(std::string(secret));
  if (it == sessions_.end() || (it->second.peer == 0 && it->second.endsAt <= Now())) {
    if (it != sessions_.end()) sessions_.erase(it);
    Kick(peer, DisconnectCause::AuthRejected, "the session to resume has ended");
    return;
  }
  // The old connection may not have timed out here yet (the client gave up on it first): it goes
  // now, quietly, and its seat waits for this one.
  if (const PeerId old = it->second.peer; old != 0 && old != peer.id) {
    if (auto stale = peers_.find(old); stale != peers_.end()) {
      Peer& gone = *stale->second;
      HoldSeat(gone);
      gone.session.clear();  // the session is this connection's now
      ENetPeer* link = gone.enet;
      Forget(gone);
      enet_peer_reset(link);
    }
  }
  it->second.peer = peer.id;
  it->second.endsAt = 0;
  peer.identity = it->second.identity;
  peer.session = it->first;
  Welcome(peer);
}

void RoomServer::OnReceive(Peer& peer, const uint8_t* data, size_t size, uint8_t channel) {
  if (peer.closing) return;
  ++stats_.received;
  Metrics().Received(size);
  const double now = Now();
  peer.lastMessage = peer.lastHeard = now;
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
  if (peer.room && wire::InPlayerStream(m.kind)) {
    if (Seat* seat = peer.room->SeatOf(peer.actor)) ++seat->requestsHeard;
  }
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
      HandlePosition(peer, m, std::span<const uint8_t>(data, size));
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
  if (!m.session.empty()) return Resume(peer, m.session);
  if (tokens_) {
    peer.checking = true;
    tokens_->Check(peer.id, std::string(m.token), std::string(m.appId));
    return;
  }
  // Without tickets nobody proves who they are: each connection is a player of its own, so the
  // text it sent can never make it someone else.
  peer.identity = "guest:" + std::to_string(++nextGuest_);
  Welcome(peer);
}

void RoomServer::Housekeeping() {
  const double now = Now();
  CountForMetrics();
  // A handshake that is not finished within the deadline (a forged connect never answers) is
  // given up by the transport then, not after its default of up to 30 s.
  const auto deadlineMs = static_cast<enet_uint32>(options_.handshakeSeconds * 1000);
  for (ENetHost* host : hosts_) {
    for (size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer& slot = host->peers[i];
      if ((slot.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
           slot.state == ENET_PEER_STATE_CONNECTION_PENDING) &&
          slot.timeoutMaximum != deadlineMs)
        enet_peer_timeout(&slot, 1, deadlineMs, deadlineMs);
    }
  }
  std::vector<Peer*> idle;
  for (auto& [id, peer] : peers_) {
    // The transport hears pings too; a seat held after a drop counts from this.
    if (peer->enet && peer->enet->lastReceiveTime != 0) {
      const enet_uint32 since = peer->enet->host->serviceTime - peer->enet->lastReceiveTime;
      if (since < 3600 * 1000) peer->lastHeard = std::max(peer->lastHeard, now - since / 1000.0);
    }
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
    Room* room = directory_->Find(name);
    if (!room) continue;
    const Seat* seat = room->SeatOf(actor);
    GiveUpSeat(*room, actor, /*tellLeft=*/seat && seat->held);  // a held seat's leaving was not told yet
  }
  std::erase_if(sessions_,
                [&](const auto& entry) { return entry.second.peer == 0 && entry.second.endsAt <= now; });
}

}  // namespace rooms
