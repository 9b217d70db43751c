/*
 * Runs a room server or a plain ENet relay on a background thread inside the benchmark's own
 * process. Each constructor returns once its server has started and its port can be read, or
 * throws before any thread exists. After that the thread owns the serving loop and shares only the
 * stop flag with its owner, which the destructor sets before joining.
 */
#include "bench_servers.h"

#include <enet/enet.h>

#include "engine/net/transport_memory.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace rooms_bench {
namespace {

// Before main, so every ENet host of the program allocates through the transport's pool.
const bool hooked = engine::net::StartTransport();

rooms::ServerOptions BenchOptions() {
  rooms::ServerOptions options;
  options.maxRate = 1e9;  // the benchmark drives it harder than a player
  options.burst = 1e9;
  options.maxPerAddress = 100000;
  return options;
}

}  // namespace

uint64_t EnetAllocations() {
  return engine::net::TransportHeapAllocations();
}

double Percentile(std::vector<double>& samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  // Nearest rank, with p as a fraction from 0 to 1: 200 samples at 0.99 give 197.51, so index 197.
  const size_t at =
      std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size() - 1) + 0.5));
  return samples[at];
}

RoomServerThread::RoomServerThread() : RoomServerThread(BenchOptions()) {}

RoomServerThread::RoomServerThread(rooms::ServerOptions options) : server_(std::move(options)) {
  std::string error;
  if (!hooked || !server_.Start(error)) throw std::runtime_error("room server: " + error);
  thread_ = std::thread([this] { server_.Run(stop_); });
}

RoomServerThread::~RoomServerThread() {
  stop_ = true;
  thread_.join();
}

std::string RoomServerThread::Url() const {
  return "udp://127.0.0.1:" + std::to_string(server_.Port());
}

struct BareRelayThread::Host {
  ENetHost* host = nullptr;
  std::vector<ENetPeer*> peers;
};

BareRelayThread::BareRelayThread() : host_(std::make_unique<Host>()) {
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;
  host_->host = enet_host_create(&address, 64, 2, 0, 0);
  if (!host_->host) throw std::runtime_error("bare relay: cannot listen");
  ENetAddress bound{};
  // Port 0 let the system choose, so the real port is read back from the socket.
  enet_socket_get_address(host_->host->socket, &bound);
  port_ = bound.port;
  thread_ = std::thread([this] {
    ENetEvent event;
    while (!stop_) {
      // The 5 ms wait bounds how long an idle relay takes to notice the stop flag.
      if (enet_host_service(host_->host, &event, 5) <= 0) continue;
      do {
        if (event.type == ENET_EVENT_TYPE_CONNECT) host_->peers.push_back(event.peer);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) std::erase(host_->peers, event.peer);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          for (ENetPeer* peer : host_->peers)
            if (peer != event.peer) enet_peer_send(peer, event.channelID, event.packet);
          // A successful send takes a reference and ENet frees the packet later; at zero nobody
          // queued it, so it is freed here.
          if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
        }
      } while (enet_host_check_events(host_->host, &event) > 0);
      enet_host_flush(host_->host);
    }
  });
}

BareRelayThread::~BareRelayThread() {
  stop_ = true;
  thread_.join();
  // Only after the join, since the loop uses the host until it ends.
  enet_host_destroy(host_->host);
}

}  // namespace rooms_bench
