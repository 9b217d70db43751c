// Positions outside ENet. A match's traffic is mostly position updates, unreliable and stale in
// 50 ms, and for each ENet makes a packet, queues a command, and walks the peers when it flushes:
// as much work as the server's own. A client that has its connection's key sends them as plain
// datagrams on the same socket instead; ENet's hook sets those aside during its service call, and
// the server checks and relays them as it does ENet's, to the players that send theirs so too.
#include <enet/enet.h>

#include <random>

#include "engine/net/position_datagrams.h"
#include "services/rooms/metrics/room_metrics.h"
#include "services/rooms/server/room_server.h"
#include "services/rooms/server/room_server_peer.h"

namespace rooms {

namespace {
// ENet's hook has no user pointer: the server whose host this thread is servicing.
thread_local RoomServer* servicing = nullptr;
}  // namespace

RoomServer::ServicingScope::ServicingScope(RoomServer* server) {
  servicing = server;
}

RoomServer::ServicingScope::~ServicingScope() {
  servicing = nullptr;
}

void RoomServer::GiveFastKey(Peer& peer) {
  if (!options_.fastPositions || peer.fastKey != 0 || fastKeys_.Full() || !peer.enet) return;
  // The key is all that tells a datagram outside ENet is this player's, with its address: from the
  // system's random source, so that no number of keys seen on other connections predicts it.
  std::random_device device;
  uint32_t key = 0;
  while (key == 0 || fastKeys_.Contains(key))
    key = device();
  peer.fastKey = key;
  fastKeys_.Insert(key, peer.enet->address.host, peer.enet->address.port, &peer);
  Message m;
  m.kind = Kind::PositionKey;
  m.key = key;
  Send(peer, m);
}

int RoomServer::InterceptDatagram(ENetHost* host, ENetEvent* /*event*/) {
  uint32_t key = 0;
  std::span<const uint8_t> message;
  if (!engine::net::ReceivedPositionDatagram(*host, key, message)) return 0;  // ENet's own
  RoomServer* server = servicing;
  if (!server) return 1;  // a host serviced while the server stops: dropped
  // Set aside (the message, after the key): the server's handlers do not run inside ENet's
  // receive loop.
  const size_t offset = server->fastBytes_.size();
  server->fastBytes_.insert(server->fastBytes_.end(), message.begin(), message.end());
  server->fastInbox_.push_back(
      FastDatagram{host->receivedAddress.host, host->receivedAddress.port, offset, message.size(), key});
  return 1;
}

namespace {
// ENet pings a peer it has not heard from for half a second: told this often, it never needs to.
constexpr enet_uint32 kTellEnetHeardMs = 100;
}  // namespace

void RoomServer::TakeFastPositions(ENetHost* host) {
  // The look-ups first, for the whole batch, each fetching ahead what the next step reads: at
  // thousands of players every connection and room is a cache miss, and misses that overlap cost
  // about one.
  for (const FastDatagram& d : fastInbox_)
    fastKeys_.Prefetch(d.key);
  for (FastDatagram& d : fastInbox_) {
    // The key's own connection, from that connection's address: what ENet checks of its datagrams.
    d.peer = fastKeys_.Find(d.key, d.host, d.port);
    if (!d.peer) continue;
    __builtin_prefetch(d.peer);
    __builtin_prefetch(reinterpret_cast<const char*>(d.peer) + 64);
  }
  for (const FastDatagram& d : fastInbox_)
    if (d.peer && d.peer->room) __builtin_prefetch(d.peer->room);
  for (const FastDatagram& d : fastInbox_)
    if (d.peer && d.peer->room) __builtin_prefetch(d.peer->room->seats.data());
  for (const FastDatagram& d : fastInbox_) {
    Peer* peer = d.peer;
    if (!peer || peer->closing) {
      ++stats_.fastRefused;
      continue;
    }
    ++stats_.fastReceived;
    if (!peer->sendsFast) {
      peer->sendsFast = true;
      NoteFastRoute(*peer);
    }
    // Heard, as if ENet had parsed it (its connection is a cache miss of its own, so not every
    // time): ENet pings a peer it has not heard from for a while, and the seat a dropped link
    // holds counts from what ENet heard.
    if (host->serviceTime - peer->fastHeardAt >= kTellEnetHeardMs) {
      peer->fastHeardAt = host->serviceTime;
      peer->enet->lastReceiveTime = host->serviceTime;
    }
    // The checks of every message; any kind but a Position is dropped there.
    OnReceive(*peer, fastBytes_.data() + d.offset, d.size, wire::kPositionChannel);
  }
  fastInbox_.clear();
  fastBytes_.clear();
}

void RoomServer::NoteFastRoute(Peer& peer) {
  if (!peer.sendsFast || !peer.room || !peer.enet) return;
  if (Seat* seat = peer.room->SeatOf(peer.actor); seat && seat->peer == peer.id)
    seat->fast = FastRoute{peer.id, peer.fastKey, peer.enet->address.host, peer.enet->address.port,
                           peer.enet->host->socket};
}

bool RoomServer::SendOutsideEnet(const FastRoute& route, const std::vector<uint8_t>& bytes) {
  ENetAddress address{};
  address.host = route.host;
  address.port = route.port;
  if (!engine::net::SendPositionDatagram(route.socket, address, route.key, bytes)) return false;
  ++stats_.sent;
  ++stats_.fastSent;
  Metrics().Sent(bytes.size());
  queued_ = true;  // the batch layer holds it until the pass's flush
  return true;
}

}  // namespace rooms
