// The room server's sending: one message to one peer, or one packet shared by a room's players.
#include <enet/enet.h>

#include "services/rooms/server/room_server.h"
#include "services/rooms/server/room_server_peer.h"

namespace rooms {

using engine::net::DisconnectCause;
using engine::net::RpcTarget;
namespace ErrorCode = engine::net::ErrorCode;
namespace wire = engine::net::wire;
using wire::Kind;
using wire::Message;

// ---- sending ----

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
