// The shared room directory under load, against a real redis-server this program starts on a free
// loopback port: matches made per second (reserve a room, claim its seat from another node, redeem
// it, close the room) and room entries refreshed per second, with the Redis CPU each costs (Redis
// runs its scripts on one core, so that figure bounds the whole cluster).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/cluster/cluster_directory.h"
#include "support/redis_process.h"

namespace {

using namespace rooms::cluster;

// One redis-server for the whole program (the tests' own launcher), stopped at exit.
struct Redis {
  test_support::RedisProcess process;
  int port = process.Port();
  // Redis's own CPU time so far, in seconds.
  double CpuSeconds() const {
    RedisLink link({"127.0.0.1", port}, std::chrono::milliseconds(500));
    auto info = link.Run({"INFO", "cpu"});
    if (!info) return 0;
    double total = 0;
    for (const char* field : {"used_cpu_sys:", "used_cpu_user:"}) {
      const auto at = info->text.find(field);
      if (at != std::string::npos) total += std::atof(info->text.c_str() + at + std::strlen(field));
    }
    return total;
  }
};

Redis& Server() {
  static Redis redis;
  return redis;
}

std::unique_ptr<ClusterDirectory> Node(const std::string& id) {
  ClusterOptions options;
  options.redis = {"127.0.0.1", Server().port};
  options.nodeId = id;
  options.publicUrl = "udp://127.0.0.1:1";
  auto node = std::make_unique<ClusterDirectory>(options);
  node->Heartbeat({});
  return node;
}

// A match as the nodes make it: a room reserved on one node, its second seat claimed by another,
// redeemed by the first, the room closed when the match is over. Four scripts.
void BM_Match(benchmark::State& state) {
  auto host = Node("host" + std::to_string(state.thread_index()));
  auto other = Node("other" + std::to_string(state.thread_index()));
  const double cpuBefore = state.thread_index() == 0 ? Server().CpuSeconds() : 0;
  long serial = 0;
  for (auto _ : state) {
    SharedRoom room{"m" + std::to_string(state.thread_index()) + "." + std::to_string(++serial), true, true,
                    1, 2};
    host->Reserve(room);
    auto [status, claim] = other->ClaimRandom();
    if (status == ClusterStatus::Ok) host->Redeem(claim.room, claim.token);
    host->Remove(room.name);
    if (status == ClusterStatus::Ok && claim.room != room.name) host->Remove(claim.room);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    // Every thread's matches cost Redis CPU meanwhile; per match, from thread 0's view of the total.
    const double cpu = Server().CpuSeconds() - cpuBefore;
    state.counters["redis_cpu_us_per_match"] =
        benchmark::Counter(cpu * 1e6 / static_cast<double>(state.iterations() * state.threads()));
  }
}
BENCHMARK(BM_Match)->Threads(1)->Threads(4)->Threads(16)->UseRealTime()->MinTime(2.0);

// One node refreshing the entries of 1,000 rooms (what it does every third of the rooms' time-to-live).
void BM_RefreshRooms(benchmark::State& state) {
  // Names of their own in each run: the rooms of an earlier repetition's node are still live.
  static int run = 0;
  const std::string tag = std::to_string(++run);
  std::vector<SharedRoom> rooms;
  for (int i = 0; i < 1000; ++i)
    rooms.push_back({"r" + tag + "-" + std::to_string(i), true, true, 2, 2});
  ClusterOptions options;
  options.redis = {"127.0.0.1", Server().port};
  options.nodeId = "refresher-" + tag;
  options.roomTtl = std::chrono::milliseconds(3);  // a refresh on every beat (each takes longer than 1 ms)
  ClusterDirectory node(options);
  // The node must hold the rooms to write them: a heartbeat refreshes only rooms it reserved.
  if (!node.Heartbeat()) return state.SkipWithError("no directory");
  for (const SharedRoom& room : rooms)
    if (node.Reserve(room) != ClusterStatus::Ok) return state.SkipWithError("a room was not reserved");
  const double cpuBefore = Server().CpuSeconds();
  for (auto _ : state)
    if (!node.Heartbeat(rooms)) return state.SkipWithError("a heartbeat failed");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rooms.size()));
  state.counters["redis_cpu_us_per_room"] = benchmark::Counter(
      (Server().CpuSeconds() - cpuBefore) * 1e6 / static_cast<double>(state.iterations() * rooms.size()));
}
// Wall-clock rates: the time is spent waiting on Redis, not on this process's CPU.
BENCHMARK(BM_RefreshRooms)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
