// How smoothly the rival's character moves on the other screen: one device moves a networked
// object down at a steady 6 units a second (the character's speed), the other draws its copy
// from the snapshots, both at 60 frames a second on the real clock; the figure is the copy's
// jump per frame: how far its move from one frame to the next is off what its speed explains for
// that frame's time (so a late frame on a busy machine is not counted as a jump), largest and
// 99th percentile. Clean loopback is the reference;
// the faulty link (100 +- 30 ms each way, 5 % loss, through the test support's relay) runs in the
// same program, both measured RUNS times, interleaved.
// Run: build/release/bin/rooms_bench --benchmark_filter=RivalMotion --benchmark_repetitions=3
//      --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bench_servers.h"
#include "engine/core/assets.h"
#include "engine/core/clock.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"
#include "support/udp_fault_relay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPath = "NetworkObjects/Runner";

struct Device {
  engine::RealClock clock;
  engine::World world{clock};
  engine::net::RoomClient client{&world};
  explicit Device(const std::string& url) {
    world.Scenes().Register("Round", [](engine::World&) {});
    world.LoadSceneNow("Round");
    client.PollEveryFrame();
    engine::net::RoomSettings settings;
    settings.serverUrl = url;
    settings.appId = "bench";
    client.Connect(settings);
  }
};

bool Until(std::vector<Device*> devices, const std::function<bool()>& done) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < until) {
    for (Device* d : devices)
      d->world.Frame();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

void RivalMotion(benchmark::State& state) {
  static const bool registered = [] {
    engine::Resources::Register<engine::Template>(kPath,
                                                  engine::Template("Runner", [](engine::SceneObject& root) {
                                                    root.AddComponent<engine::net::NetworkView>();
                                                    root.AddComponent<engine::net::NetworkTransform>();
                                                  }));
    return true;
  }();
  (void)registered;
  const bool faulty = state.range(0) != 0;
  rooms_bench::RoomServerThread server;
  const std::string url = server.Url();
  const int port = std::stoi(url.substr(url.rfind(':') + 1));
  test_support::LinkFaults faults;
  if (faulty) faults = {0.05, 100, 30};
  test_support::UdpFaultRelay linkA(port, faults, 11), linkB(port, faults, 12);
  Device a(linkA.Url()), b(linkB.Url());
  if (!Until({&a, &b}, [&] { return a.client.IsConnectedAndReady() && b.client.IsConnectedAndReady(); }))
    return state.SkipWithError("no connection");
  a.client.CreateRoom("Run", {.maxPlayers = 2});
  Until({&a, &b}, [&] { return a.client.InRoom(); });
  b.client.JoinRoom("Run");
  Until({&a, &b}, [&] { return b.client.InRoom(); });
  engine::SceneObject* runner = a.client.Instantiate(kPath, {0, 0, 0}, engine::Quat::Identity());
  engine::SceneObject* copy = nullptr;
  Until({&a, &b}, [&] { return (copy = b.world.Find("Runner (copy)")) != nullptr; });
  if (!runner || !copy) return state.SkipWithError("no copy");
  std::vector<double> moves;
  for (auto _ : state) {
    moves.clear();
    const auto start = Clock::now();
    auto next = start;
    std::optional<engine::Vec3> last;
    double lastAt = 0;
    while (Clock::now() - start < std::chrono::seconds(8)) {
      const double t = std::chrono::duration<double>(Clock::now() - start).count();
      runner->transform.SetPosition({0, static_cast<float>(-6 * t), 0});
      a.world.Frame();
      b.world.Frame();
      const engine::Vec3 p = copy->transform.Position();
      if (last && t > 1.0)  // after the warm-up
        moves.push_back(std::abs(std::hypot(p.x - last->x, p.y - last->y) - 6 * (t - lastAt)));
      last = p;
      lastAt = t;
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }
  std::vector<double> sorted = moves;
  state.counters["jump_max"] = rooms_bench::Percentile(sorted, 1.0);
  state.counters["jump_p99"] = rooms_bench::Percentile(sorted, 0.99);
  state.counters["jump_p50"] = rooms_bench::Percentile(sorted, 0.5);
  state.counters["delay_ms"] = copy->GetComponent<engine::net::NetworkTransform>()->CurrentDelay() * 1000;
}

}  // namespace

BENCHMARK(RivalMotion)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
