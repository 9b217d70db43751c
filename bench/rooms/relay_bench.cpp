// Remote-call relay latency between two clients over loopback: the room server (decode, checks,
// re-encode with the sender, relay) against a bare ENet relay that forwards bytes, same machine,
// same run. Each iteration sends one call and spins until the other client has it.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <thread>

#include "bench_servers.h"
#include "engine/net/room_client.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Polls until `done`, or gives up after two seconds.
template <class Poll, class Done>
bool Spin(Poll poll, Done done) {
  // There is no sleep between polls, since a sleep would add its own length to the latencies
  // measured through this. The condition is tested before the first poll, so one that already
  // holds costs nothing.
  const auto until = Clock::now() + std::chrono::seconds(2);
  while (!done()) {
    poll();
    if (Clock::now() > until) return false;
  }
  return true;
}

void RoomServerRelay(benchmark::State& state) {
  rooms_bench::RoomServerThread server;
  engine::net::RoomClient a, b;
  engine::net::RoomSettings settings;
  settings.serverUrl = server.Url();
  settings.appId = "bench";
  settings.accessToken = "bench";
  a.Connect(settings);
  b.Connect(settings);
  auto both = [&] {
    a.Poll();
    b.Poll();
  };
  if (!Spin(both, [&] { return a.IsConnectedAndReady() && b.IsConnectedAndReady(); }))
    return state.SkipWithError("no welcome");
  a.CreateRoom("Relay");
  if (!Spin(both, [&] { return a.InRoom(); })) return state.SkipWithError("no room");
  b.JoinRoom("Relay");
  // Both sides must agree: b has joined, and a has been told of the second player, before any call
  // is timed.
  if (!Spin(both, [&] { return b.InRoom() && a.CurrentRoom() && a.CurrentRoom()->PlayerCount() == 2; }))
    return state.SkipWithError("no join");
  int heard = 0;
  b.SetRpcObserver([&](uint32_t, const engine::net::RpcCall&) { ++heard; });
  std::vector<double> samples;
  const engine::net::RpcArg args[] = {int32_t{1}, 2.5f};
  for (auto _ : state) {
    const int before = heard;
    const auto start = Clock::now();
    a.SendRpc(55, "RPC_SendTimer", engine::net::RpcTarget::Others, args);
    // Only b is polled while the clock runs, which keeps a's receive work out of the sample.
    if (!Spin([&] { b.Poll(); }, [&] { return heard > before; })) return state.SkipWithError("call lost");
    // The clock is read before push_back, so a growing vector never lengthens a sample.
    samples.push_back(Ms(Clock::now() - start));
    a.Poll();  // acknowledgements
  }
  // These counters are in milliseconds, although the benchmark's own time column is set to
  // microseconds.
  state.counters["p50_ms"] = rooms_bench::Percentile(samples, 0.50);
  state.counters["p99_ms"] = rooms_bench::Percentile(samples, 0.99);
}

void BareEnetRelay(benchmark::State& state) {
  rooms_bench::BareRelayThread relay;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = relay.Port();
  ENetHost* hostA = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetHost* hostB = enet_host_create(nullptr, 1, 2, 0, 0);
  ENetPeer* peerA = enet_host_connect(hostA, &address, 2, 0);
  enet_host_connect(hostB, &address, 2, 0);
  int connected = 0, heard = 0;
  // Drains one host without waiting. Both hosts share the counters, so two connects mean one for
  // each; the relay skips the sender, so heard rises only through hostB.
  auto service = [&](ENetHost* host) {
    ENetEvent event;
    while (enet_host_service(host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        ++heard;
        enet_packet_destroy(event.packet);
      }
    }
  };
  if (!Spin([&] { service(hostA), service(hostB); }, [&] { return connected == 2; }))
    return state.SkipWithError("no connection");
  // A client can report its connection before the relay thread has listed that peer, and a packet
  // forwarded in that gap would miss hostB.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the relay has both peers
  service(hostA);
  service(hostB);
  std::vector<double> samples;
  const uint8_t payload[24] = {0x95, 0x07, 0x37};  // about the size of a small remote call
  for (auto _ : state) {
    const int before = heard;
    const auto start = Clock::now();
    enet_peer_send(peerA, 0, enet_packet_create(payload, sizeof payload, ENET_PACKET_FLAG_RELIABLE));
    // Sending only queues the packet, and hostA is not serviced during the spin, so without this
    // flush nothing would leave.
    enet_host_flush(hostA);
    if (!Spin([&] { service(hostB); }, [&] { return heard > before; }))
      return state.SkipWithError("packet lost");
    samples.push_back(Ms(Clock::now() - start));
    // Takes in the acknowledgement of the reliable packet outside the timed span, as a.Poll() does
    // in the other benchmark.
    service(hostA);
  }
  state.counters["p50_ms"] = rooms_bench::Percentile(samples, 0.50);
  state.counters["p99_ms"] = rooms_bench::Percentile(samples, 0.99);
  enet_host_destroy(hostA);
  enet_host_destroy(hostB);
}

// Wall-clock times: the server runs on a thread of its own and the call crosses sockets.
BENCHMARK(RoomServerRelay)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20000);
BENCHMARK(BareEnetRelay)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(20000);

}  // namespace
