// Positions outside ENet. A match's traffic is mostly position updates, unreliable and stale in
// 50 ms, and for each ENet makes a packet, queues a command, and walks the peers when it flushes:
// as much work as the server's own. A client that has its connection's key sends them as plain
// datagrams on the same socket instead; ENet's hook sets those aside during its service call, and
// the server checks and relays them as it does ENet's, to the players that send theirs so too.
#include <enet/enet.h>

#include <random>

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
  if (!wire::ReadFastDatagram(std::span<const uint8_t>(host->receivedData, host->receivedDataLength), key,
                              message))
    return 0;  // ENet's own
  RoomServer* server = servicing;
  if (!server) return 1;  // a host serviced while the server stops: dropped
  // Set aside: the server's handlers do not run inside ENet's receive loop.
  const size_t offset = server->fastBytes_.size();
  server->fastBytes_.insert(server->fastBytes_.end(), host->receivedData,
                            host->receivedData + host->receivedDataLength);
  server->fastInbox_.push_back(
      FastDatagram{host->receivedAddress.host, host->receivedAddress.port, offset, host->receivedDataLength});
  return 1;
}

void RoomServer::TakeFastPositions() {
  for (const FastDatagram& d : fastInbox_) {
    uint32_t key = 0;
    std::span<const uint8_t> message;
    wire::ReadFastDatagram(std::span<const uint8_t>(fastBytes_.data() + d.offset, d.size), key, message);
    // The key's own connection, from that connection's address: what ENet checks of its datagrams.
    Peer* peer = fastKeys_.Find(key, d.host, d.port);
    if (!peer || peer->closing) {
      ++stats_.fastRefused;
      continue;
    }
    ++stats_.fastReceived;
    peer->sendsFast = true;
    // Heard, as if ENet had parsed it: ENet pings a peer it has not heard from for a while, and the
    // seat a dropped link holds counts from this.
    peer->enet->lastReceiveTime = peer->enet->host->serviceTime;
    // The checks of every message; any kind but a Position is dropped there.
    OnReceive(*peer, message.data(), message.size(), wire::kPositionChannel);
  }
  fastInbox_.clear();
  fastBytes_.clear();
}

bool RoomServer::SendOutsideEnet(Peer& peer, const std::vector<uint8_t>& bytes) {
  uint8_t header[wire::kFastHeaderBytes];
  wire::WriteFastHeader(peer.fastKey, header);
  ENetBuffer buffers[2];
  buffers[0].data = header;
  buffers[0].dataLength = sizeof header;
  buffers[1].data = const_cast<uint8_t*>(bytes.data());
  buffers[1].dataLength = bytes.size();
  // A full socket buffer loses the position (0), as a congested link would: the next one follows.
  if (enet_socket_send(peer.enet->host->socket, &peer.enet->address, buffers, 2) <= 0) return false;
  ++stats_.sent;
  ++stats_.fastSent;
  Metrics().Sent(bytes.size());
  queued_ = true;  // the batch layer holds it until the pass's flush
  return true;
}

}  // namespace rooms
