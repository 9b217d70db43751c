// rooms_bare_relay: the reference the room server's capacity is measured against. Plain ENet
// hosts sized to the players that forward every packet to the other peer of its room, as is, and
// nothing else: no handshake, no checks, no re-encoding. A peer names its room in the connect's
// data. The same pooled allocator as the room server, so the two differ only in what they do.
//   rooms_bare_relay [MAX_PLAYERS]   prints "listening: udp://127.0.0.1:PORT", stops on SIGTERM
#include <enet/enet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/net/transport_memory.h"

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
  stopRequested = 1;
}
}  // namespace

int main(int argc, char** argv) {
  const size_t players = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4095;
  if (!engine::net::StartTransport()) return 1;
  // One host holds at most 4,095 peers: beyond that, several share the port.
  const size_t count = (players + 4094) / 4095;
  sockaddr_in where{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
  std::vector<ENetHost*> hosts;
  std::vector<pollfd> sockets;
  for (size_t i = 0; i < count; ++i) {
    ENetHost* host = enet_host_create(nullptr, std::min<size_t>(4095, players / count + 64), 2, 0, 0);
    const int one = 1;
    if (!host || setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one) != 0 ||
        bind(host->socket, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
      return 1;
    enet_socket_get_address(host->socket, &host->address);
    where.sin_port = htons(host->address.port);
    hosts.push_back(host);
    sockets.push_back({host->socket, POLLIN, 0});
  }
  std::printf("listening: udp://127.0.0.1:%u\n", static_cast<unsigned>(hosts[0]->address.port));
  std::fflush(stdout);
  std::signal(SIGTERM, RequestStop);
  std::unordered_map<enet_uint32, ENetPeer*> waiting;  // a room's first peer, until its second comes
  ENetEvent event;
  while (!stopRequested) {
    poll(sockets.data(), sockets.size(), 5);
    for (ENetHost* host : hosts) {
      for (int got = enet_host_service(host, &event, 0); got > 0;
           got = enet_host_check_events(host, &event)) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          auto [it, first] = waiting.try_emplace(event.data, event.peer);
          if (!first) {  // the pair is complete: each peer's data points at the other
            it->second->data = event.peer;
            event.peer->data = it->second;
            waiting.erase(it);
          }
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          if (auto* other = static_cast<ENetPeer*>(event.peer->data))
            enet_peer_send(other, event.channelID, event.packet);
          if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
          if (auto* other = static_cast<ENetPeer*>(event.peer->data)) other->data = nullptr;
          event.peer->data = nullptr;
        }
      }
    }
    for (ENetHost* host : hosts)
      enet_host_flush(host);
  }
  for (ENetHost* host : hosts)
    enet_host_destroy(host);
  return 0;
}
