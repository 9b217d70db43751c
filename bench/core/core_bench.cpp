// A frame of the core: 500 active components with every-frame and every-physics-step moments and
// 100 running routines. Reports ns per frame and heap allocations per frame after warm-up.
#include <benchmark/benchmark.h>

#include "common/alloc_counter.h"
#include "engine/core/world.h"

namespace {

using namespace engine;

class Mover : public Component {
 public:
  float speed = 1;
  void EveryPhysicsStep() override { transform().Translate({speed * Time::DeltaTime(), 0, 0}); }
  void EveryFrame() override { phase += Time::DeltaTime(); }
  float phase = 0;
};

class Waiter : public Component {
 public:
  void OnFirstFrame() override { StartRoutine(Loop()); }
  Routine Loop() {
    for (;;) {
      co_await Seconds(0.05);
      ++ticks;
      co_await NextFrame();
    }
  }
  long ticks = 0;
};

void BM_Frame500Components100Routines(benchmark::State& state) {
  VirtualClock clock;
  World world(clock);
  for (int i = 0; i < 500; ++i) {
    SceneObject& o = world.CreateObject("Mover");
    o.AddComponent<Mover>().speed = static_cast<float>(i % 7);
  }
  for (int i = 0; i < 100; ++i)
    world.CreateObject("Waiter").AddComponent<Waiter>();
  world.RunFrames(120);  // warm-up: first frames, vectors at their size

  bench::AllocationScope scope;
  long frames = 0;
  for (auto _ : state) {
    clock.Advance(1.0 / 60.0);
    world.Frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(scope.Allocations()) / static_cast<double>(frames));
  state.counters["routines"] = static_cast<double>(world.GetScheduler().RunningCount());
}
BENCHMARK(BM_Frame500Components100Routines);

}  // namespace

BENCHMARK_MAIN();
