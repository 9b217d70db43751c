// A warm frame of the engine core allocates nothing: components with every moment, routines that
// wait on time and on frames, repeating calls, and objects switched off and on again.
#include <gtest/gtest.h>

#include "common/alloc_counter.h"
#include "engine/core/world.h"

namespace engine {
namespace {

class Mover : public Component {
 public:
  float speed = 1;
  float phase = 0;
  void EveryPhysicsStep() override { transform().Translate({speed * Time::DeltaTime(), 0, 0}); }
  void EveryFrame() override { phase += Time::DeltaTime(); }
  void AfterEveryFrame() override { phase -= Time::DeltaTime() / 2; }
};

class Waiter : public Component {
 public:
  long ticks = 0;
  void OnFirstFrame() override {
    StartRoutine(Loop());
    InvokeRepeating("tick", 0.1, 0.1, [this] { ++ticks; });
  }
  Routine Loop() {
    for (;;) {
      co_await Seconds(0.05);
      ++ticks;
      co_await NextFrame();
      co_await EndOfFrame();
    }
  }
};

// Switches a neighbour off and on again every few frames.
class Blinker : public Component {
 public:
  Ref<SceneObject> target;
  int frames = 0;
  void EveryFrame() override {
    if (++frames % 7 == 0 && target) target->SetActive(!target->ActiveSelf());
  }
};

TEST(SteadyFrameAlloc, AWarmFrameOfTheCoreAllocatesNothing) {
  VirtualClock clock;
  World world(clock);
  for (int i = 0; i < 200; ++i)
    world.CreateObject("Mover").AddComponent<Mover>().speed = static_cast<float>(i % 7);
  for (int i = 0; i < 50; ++i)
    world.CreateObject("Waiter").AddComponent<Waiter>();
  SceneObject& blinked = world.CreateObject("Blinked");
  blinked.AddComponent<Mover>();
  world.CreateObject("Blinker").AddComponent<Blinker>().target = blinked;
  world.RunFrames(120);  // warm-up: first frames run, vectors at their size

  bench::AllocationScope scope;
  world.RunFrames(600);
  EXPECT_EQ(scope.Allocations(), 0u);
  EXPECT_EQ(world.GetScheduler().RunningCount(), 50u);
}

TEST(SteadyFrameAlloc, TheCounterSeesAnAllocation) {
  // The check above cannot pass by a counter that counts nothing.
  bench::AllocationScope scope;
  auto* p = new int(3);
  const auto seen = scope.Allocations();
  delete p;
  EXPECT_EQ(seen, 1u);
}

}  // namespace
}  // namespace engine
