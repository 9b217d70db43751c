// Position datagrams outside ENet on an ENet host's socket (the framing is the room protocol's:
// marker, key, message): what the server, the client and the load tools each send and read.
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <span>

namespace engine::net {

// The datagram `host` has just received (inside its intercept), when it is a position outside
// ENet: its key and its message.
bool ReceivedPositionDatagram(const ENetHost& host, uint32_t& key, std::span<const uint8_t>& message);

// Sends `message` with `key` in front, one datagram, no copy; false when the socket took nothing
// (a full buffer loses the position, as a congested link would).
bool SendPositionDatagram(ENetSocket socket, const ENetAddress& to, uint32_t key,
                          std::span<const uint8_t> message);

}  // namespace engine::net
