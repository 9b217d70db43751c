// rooms_bare_relay: the reference the room server's capacity is measured against. A plain ENet
// host sized to its players that forwards every packet to the other peer of its room, as is, and
// nothing else: no handshake, no checks, no re-encoding. A peer names its room in the connect's
// data. The same pooled allocator as the room server, so the two differ only in what they do.
//   rooms_bare_relay [MAX_PLAYERS]   prints "listening: udp://127.0.0.1:PORT", stops on SIGTERM
#include <enet/enet.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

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
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  ENetHost* host = enet_host_create(&address, players, 2, 0, 0);
  if (!host) return 1;
  enet_socket_get_address(host->socket, &address);
  std::printf("listening: udp://127.0.0.1:%u\n", static_cast<unsigned>(address.port));
  std::fflush(stdout);
  std::signal(SIGTERM, RequestStop);
  std::unordered_map<enet_uint32, ENetPeer*> waiting;  // a room's first peer, until its second comes
  ENetEvent event;
  while (!stopRequested) {
    if (enet_host_service(host, &event, 5) <= 0) continue;
    do {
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
    } while (enet_host_check_events(host, &event) > 0);
    enet_host_flush(host);
  }
  enet_host_destroy(host);
  return 0;
}
