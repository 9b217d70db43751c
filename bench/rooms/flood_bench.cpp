// Real players' connect time (connect to the server's welcome) while forged handshakes arrive from
// one other address at 10,000 a second, beside the same server with no flood: the room server with
// its defaults (64 connections per address, handshakes dropped after 2 s, 4,095 slots), in-process
// on a thread of its own. The flood comes from 127.0.0.2 so that the players, on 127.0.0.1, are
// not inside its per-address cap, as real players are not inside an attacker's.
// Run: build/release/bin/rooms_bench --benchmark_filter=ConnectUnderFlood
//      --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "bench_servers.h"
#include "engine/net/room_client.h"
#include "support/connect_flood.h"

namespace {

using Clock = std::chrono::steady_clock;

void ConnectUnderFlood(benchmark::State& state) {
  rooms_bench::RoomServerThread server{rooms::ServerOptions{}};
  const std::string url = server.Url();
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  std::optional<test_support::ConnectFlood> flood;
  if (state.range(0) > 0) flood.emplace(port, static_cast<int>(state.range(0)), 1, "127.0.0.2");
  std::this_thread::sleep_for(std::chrono::seconds(3));  // the flood holds all it can by now
  std::vector<double> ms;
  int failed = 0;
  for (auto _ : state) {
    engine::net::RoomClient client;
    engine::net::RoomSettings settings;
    settings.serverUrl = url;
    settings.appId = "bench";
    const auto start = Clock::now();
    client.Connect(settings);
    while (!client.IsConnected() && client.State() != engine::net::ConnectionState::Disconnected &&
           Clock::now() - start < std::chrono::seconds(10)) {
      client.Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (client.IsConnected()) {
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    } else {
      ++failed;
    }
    client.Disconnect();
    client.Poll();
  }
  state.counters["connect_ms_p50"] = rooms_bench::Percentile(ms, 0.5);
  state.counters["connect_ms_p99"] = rooms_bench::Percentile(ms, 0.99);
  state.counters["not_admitted"] = failed;
  if (flood) state.counters["forged_per_s"] = static_cast<double>(state.range(0));
}

}  // namespace

BENCHMARK(ConnectUnderFlood)
    ->Arg(0)
    ->Arg(10000)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
