// The room server's sending: one message to one peer, or one packet shared by a room's players.
// Nothing leaves here: messages are queued, and the end of the server's pass flushes every host
// once, so all that one peer gets in a pass shares a datagram.
#include <enet/enet.h>

#include "services/rooms/metrics/room_metrics.h"
#include "services/rooms/server/room_server.h"
#include "services/rooms/server/room_server_peer.h"

namespace rooms {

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
  queued_ = true;
  Metrics().Sent(bytes.size());
  return true;
}

namespace {

// How many of a seat's newest room messages are kept for a replay.
constexpr size_t kKeptPerSeat = 256;

void Keep(Seat& seat, const std::vector<uint8_t>& bytes) {
  ++seat.streamCount;
  seat.recent.push_back(bytes);
  while (seat.recent.size() > kKeptPerSeat)
    seat.recent.pop_front();
}

bool StreamBytes(const std::vector<uint8_t>& bytes) {
  return bytes.size() > 1 && wire::InRoomStream(static_cast<Kind>(bytes[1]));
}

}  // namespace

void RoomServer::SendToSeat(Seat& seat, const std::vector<uint8_t>& bytes) {
  if (StreamBytes(bytes) && (seat.Active() || seat.held)) Keep(seat, bytes);
  if (!seat.Active()) return;
  if (auto it = peers_.find(seat.peer); it != peers_.end())
    SendBytes(*it->second, bytes, wire::kReliableChannel);
}

void RoomServer::Broadcast(Room& room, const Message& m, PeerId except) {
  if (!wire::Encode(m, encoded_)) return;
  BroadcastEncoded(room, wire::ChannelOf(m.kind), except);
}

void RoomServer::RelayPosition(Room& room, const Message& m, std::span<const uint8_t> position,
                               PeerId except) {
  // A checked Position is relayed as it came but for its kind: a single byte when the sender
  // wrote the kind as the one-byte integer it is (every encoder does), which spares encoding the
  // one message sent most.
  if (position.size() < 2 || position[1] != static_cast<uint8_t>(Kind::Position)) {
    Message event = m;
    event.kind = Kind::PositionEvent;
    return Broadcast(room, event, except);
  }
  encoded_.assign(position.begin(), position.end());
  encoded_[1] = static_cast<uint8_t>(Kind::PositionEvent);
  BroadcastEncoded(room, wire::kPositionChannel, except);
}

void RoomServer::BroadcastEncoded(Room& room, uint8_t channel, PeerId except) {
  const uint32_t flags = channel == wire::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
  const bool stream = channel == wire::kReliableChannel && StreamBytes(encoded_);
  ENetPacket* packet = nullptr;
  for (auto& seat : room.seats) {
    if (seat.peer == except && except != 0) continue;
    // A held seat gets it in its stream, for when its player is back.
    if (stream && (seat.Active() || seat.held)) Keep(seat, encoded_);
    if (!seat.Active()) continue;
    if (channel == wire::kPositionChannel && seat.SendsFast()) {  // the one message sent most
      SendOutsideEnet(seat.fast, encoded_);
      continue;
    }
    auto it = peers_.find(seat.peer);
    if (it == peers_.end() || it->second->closing) continue;
    if (!packet) packet = enet_packet_create(encoded_.data(), encoded_.size(), flags);
    if (!packet) return;
    if (enet_peer_send(it->second->enet, channel, packet) == 0) {
      ++stats_.sent;
      Metrics().Sent(encoded_.size());
      queued_ = true;
    }
  }
  // ENet frees a packet once every peer it was queued for has sent it; one queued nowhere is ours.
  if (packet && packet->referenceCount == 0) enet_packet_destroy(packet);
}

}  // namespace rooms
