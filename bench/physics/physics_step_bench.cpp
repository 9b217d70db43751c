// One physics step of a busy playfield: 100 moving bodies whose velocity is set every step (they
// turn round at the arena's edges, as the game's character does at the screen's), bumping into
// each other, and 20 static triggers they run through. Reports µs per step, the contact and
// trigger calls delivered per step, and heap allocations per step once warmed up.
//
// Arg 0: dynamic bodies (solid contacts). Arg 1: kinematic bodies with full kinematic contacts
// (every meeting is a sensor contact, as for the game's character and clones).
#include <benchmark/benchmark.h>

#include <vector>

#include "allocation_counter.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine {
namespace {

constexpr float kArena = 15;  // half size
constexpr float kStep = 0.02f;

class Bouncer : public Component {
 public:
  explicit Bouncer(Vec2 velocity) : velocity_(velocity) {}
  void EveryPhysicsStep() override {
    Vec3 p = transform().Position();
    if ((p.x > kArena && velocity_.x > 0) || (p.x < -kArena && velocity_.x < 0)) velocity_.x = -velocity_.x;
    if ((p.y > kArena && velocity_.y > 0) || (p.y < -kArena && velocity_.y < 0)) velocity_.y = -velocity_.y;
    body_->SetVelocity(velocity_);
  }
  void OnContact(const Contact& c) override { hits += c.other != nullptr; }
  void OnTriggerEnter(const Contact& c) override { hits += c.other != nullptr; }
  Rigidbody2D* body_ = nullptr;
  long hits = 0;

 private:
  Vec2 velocity_;
};

class Zone : public Component {
 public:
  void OnTriggerEnter(const Contact& c) override { entries += c.other != nullptr; }
  long entries = 0;
};

struct Field {
  VirtualClock clock;
  World world{clock};
  PhysicsWorld2D physics{world};
  std::vector<Bouncer*> bouncers;

  explicit Field(bool fullKinematic) {
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 100; ++i) {
      SceneObject& o = world.CreateObject("Body");
      o.SetTag(i % 2 ? "Enemy" : "Player");
      o.transform.SetPosition({next(-kArena, kArena), next(-kArena, kArena)});
      auto& body =
          o.AddComponent<Rigidbody2D>(fullKinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
      body.SetUseFullKinematicContacts(fullKinematic);
      body.SetGravityScale(0);
      body.SetFixedRotation(true);
      if (i % 4 == 0) {
        o.AddComponent<CapsuleCollider2D>(Vec2{0.6f, 1.4f}, CapsuleDirection2D::Vertical);
      } else {
        o.AddComponent<CircleCollider2D>(0.5f);
      }
      auto& bouncer = o.AddComponent<Bouncer>(Vec2{next(-6, 6), next(-6, 6)});
      bouncer.body_ = &body;
      bouncers.push_back(&bouncer);
    }
    for (int i = 0; i < 20; ++i) {
      SceneObject& o = world.CreateObject("Zone");
      o.SetTag("Zone");
      o.transform.SetPosition({next(-kArena, kArena), next(-kArena, kArena)});
      o.AddComponent<CircleCollider2D>(1.5f).SetIsTrigger(true);
      o.AddComponent<Zone>();
    }
    world.RunFrames(2, kStep);  // first frames: every component started
  }

  void Step() {
    for (Bouncer* b : bouncers)
      b->EveryPhysicsStep();
    physics.Step(kStep);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Field field(state.range(0) != 0);
  for (int i = 0; i < 500; ++i)
    field.Step();  // warm up: Box2D's pools and the contact lists reach their working size
  long calls = 0, pairs = 0, steps = 0;
  uint64_t allocationsBefore = bench_support::AllocationCount();
  for (auto _ : state) {
    field.Step();
    const auto& stats = field.physics.LastStep();
    calls += stats.contactCalls + stats.triggerCalls;
    pairs += stats.pairsBegun;
    ++steps;
  }
  uint64_t allocations = bench_support::AllocationCount() - allocationsBefore;
  state.counters["calls_per_step"] = static_cast<double>(calls) / static_cast<double>(steps);
  state.counters["pairs_per_step"] = static_cast<double>(pairs) / static_cast<double>(steps);
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same field driven by the World: one frame holding one physics step, every component's
// moments included.
void BM_FrameWithOneStep(benchmark::State& state) {
  Field field(state.range(0) != 0);
  field.world.RunFrames(500, kStep);
  uint64_t allocationsBefore = bench_support::AllocationCount();
  long steps = 0;
  for (auto _ : state) {
    field.world.RunFrames(1, kStep);
    ++steps;
  }
  uint64_t allocations = bench_support::AllocationCount() - allocationsBefore;
  state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
}
BENCHMARK(BM_FrameWithOneStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
