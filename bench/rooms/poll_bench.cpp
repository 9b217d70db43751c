// One client Poll() per frame: with nothing to do, and in a busy room (the other player's position
// updates and remote calls arriving every frame, drawn through a network view). Only the Poll()
// is timed; the allocations it makes are counted (C++ heap, and the heap under ENet's packets).
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench_servers.h"
#include "common/alloc_counter.h"
#include "engine/core/assets.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/room_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace engine;
using namespace engine::net;

struct Listener : Component {
  int heard = 0;
  void OnCreate() override {
    Object().GetComponent<NetworkView>()->RegisterRpc(*this, "RPC_SendTimer", &Listener::SendTimer);
  }
  void SendTimer(float) { ++heard; }
};

// Two players in a room, each with a world; `local` holds the remote player's copy.
struct Room {
  Room() {
    Resources::Register<Template>("NetworkObjects/BenchPlayer",
                                  Template("BenchPlayer", [](SceneObject& root) {
                                    root.AddComponent<NetworkView>();
                                    root.AddComponent<NetworkTransform>();
                                    root.AddComponent<Listener>();
                                  }));
    RoomSettings settings;
    settings.serverUrl = server.Url();
    settings.appId = "bench";
    settings.accessToken = "bench";
    local.Connect(settings);
    remote.Connect(settings);
    Until([&] { return local.IsConnectedAndReady() && remote.IsConnectedAndReady(); });
    remote.CreateRoom("Busy");
    Until([&] { return remote.InRoom(); });
    local.JoinRoom("Busy");
    Until([&] { return local.InRoom() && remote.CurrentRoom() && remote.CurrentRoom()->PlayerCount() == 2; });
  }
  template <class F>
  void Until(F done) {
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (!done() && Clock::now() < until) {
      local.Poll();
      remote.Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  rooms_bench::RoomServerThread server;
  VirtualClock clock;
  World world{clock};
  RoomClient local{&world};
  VirtualClock remoteClock;
  World remoteWorld{remoteClock};
  RoomClient remote{&remoteWorld};
  uint32_t remoteView = 0;
};

void PollIdle(benchmark::State& state) {
  Room room;
  for (int i = 0; i < 100; ++i)
    room.local.Poll();
  bench::AllocationScope scope;
  const uint64_t enetBefore = rooms_bench::EnetAllocations();
  for (auto _ : state)
    room.local.Poll();
  state.counters["allocs_per_poll"] =
      benchmark::Counter(static_cast<double>(scope.Allocations()), benchmark::Counter::kAvgIterations);
  state.counters["enet_mallocs_per_poll"] = benchmark::Counter(
      static_cast<double>(rooms_bench::EnetAllocations() - enetBefore), benchmark::Counter::kAvgIterations);
}

void PollBusyRoom(benchmark::State& state) {
  Room room;
  // The remote player's object, copied here through the instantiation path.
  SceneObject* original = room.remote.Instantiate("NetworkObjects/BenchPlayer", {}, Quat::Identity());
  NetworkView* originalView = original ? original->GetComponent<NetworkView>() : nullptr;
  if (!originalView) return state.SkipWithError("no instantiation");
  room.remoteView = originalView->ViewId();
  room.Until([&] { return room.local.FindView(room.remoteView) != nullptr; });
  NetworkView* view = room.local.FindView(room.remoteView);
  if (!view) return state.SkipWithError("the remote copy did not arrive");
  auto* listener = view->Object().GetComponent<Listener>();
  const RpcArg args[] = {9.5f};
  uint64_t allocations = 0, enetMallocs = 0, frames = 0;
  const uint64_t received = room.local.Stats().messagesReceived;
  int warmup = 200;
  for (auto _ : state) {
    // The other device's traffic for one frame: two position updates, and a call every tenth frame.
    room.remote.SendPosition(room.remoteView, {static_cast<float>(frames), 1, 0}, Quat::Identity());
    room.remote.SendPosition(room.remoteView, {static_cast<float>(frames) + 0.5f, 1, 0}, Quat::Identity());
    if (frames % 10 == 0) room.remote.SendRpc(room.remoteView, "RPC_SendTimer", RpcTarget::Others, args);
    room.remote.Poll();
    std::this_thread::sleep_for(std::chrono::microseconds(150));  // on its way through the server
    bench::AllocationScope scope;
    const uint64_t enetBefore = rooms_bench::EnetAllocations();
    const auto start = Clock::now();
    room.local.Poll();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (warmup > 0) {
      --warmup;
    } else {
      allocations += scope.Allocations();
      enetMallocs += rooms_bench::EnetAllocations() - enetBefore;
    }
    ++frames;
  }
  const double measured = static_cast<double>(frames > 200 ? frames - 200 : 1);
  state.counters["allocs_per_poll"] = static_cast<double>(allocations) / measured;
  state.counters["enet_mallocs_per_poll"] = static_cast<double>(enetMallocs) / measured;
  state.counters["messages_per_poll"] =
      static_cast<double>(room.local.Stats().messagesReceived - received) / static_cast<double>(frames);
  state.counters["calls_heard"] = listener ? listener->heard : 0;
}

BENCHMARK(PollIdle)->Unit(benchmark::kMicrosecond)->UseRealTime();  // a poll is a system call
BENCHMARK(PollBusyRoom)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5000);

}  // namespace
