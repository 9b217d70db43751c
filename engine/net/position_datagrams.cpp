/*
 * Puts position messages straight on the socket and recognises them on arrival, leaving the byte
 * layout to the wire functions.
 */
#include "engine/net/position_datagrams.h"

#include "engine/net/room_protocol.h"

namespace engine::net {

bool ReceivedPositionDatagram(const ENetHost& host, uint32_t& key, std::span<const uint8_t>& message) {
  // The message is a view into the host's receive buffer, which the next datagram overwrites.
  return wire::ReadFastDatagram(std::span<const uint8_t>(host.receivedData, host.receivedDataLength), key,
                                message);
}

bool SendPositionDatagram(ENetSocket socket, const ENetAddress& to, uint32_t key,
                          std::span<const uint8_t> message) {
  uint8_t header[wire::kFastHeaderBytes];
  wire::WriteFastHeader(key, header);
  ENetBuffer buffers[2];
  buffers[0].data = header;
  buffers[0].dataLength = sizeof header;
  buffers[1].data = const_cast<uint8_t*>(message.data());
  buffers[1].dataLength = message.size();
  // ENet returns 0 when the socket would block and -1 on error.
  return enet_socket_send(socket, &to, buffers, 2) > 0;
}

}  // namespace engine::net
