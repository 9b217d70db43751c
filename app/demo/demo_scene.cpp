#include "app/demo/demo_scene.h"

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace app {
namespace {

using namespace engine;

// A spark drifts for its life and then removes itself.
class Spark : public Component {
 public:
  Vec3 velocity;
  void EveryFrame() override { transform().Translate(velocity * Time::DeltaTime()); }
};

// Counts in, then makes a spark every half second; pauses the game for a second every five.
class DemoDirector : public Component {
 public:
  Template spark{"Spark", [](SceneObject& root) {
                   root.SetTag("Spark");
                   auto& s = root.AddComponent<Spark>();
                   s.velocity = {Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f)};
                   root.GetWorld().Destroy(&root, 2.0);
                 }};
  int spawned = 0;

  void OnFirstFrame() override { StartRoutine(Run()); }

  Routine Run() {
    for (int i = 3; i > 0; --i) {
      log::Info("demo: countdown {}", i);
      co_await Seconds(1);
    }
    log::Info("demo: go");
    InvokeRepeating("Spawn", 0, 0.5, [this] { Spawn(); });
    for (;;) {
      co_await Seconds(5);
      Time::SetTimeScale(0);
      log::Info("demo: paused (time scale 0), {} sparks alive", Alive());
      co_await RealSeconds(1);
      Time::SetTimeScale(1);
      log::Info("demo: resumed");
    }
  }

  void Spawn() {
    SceneObject& copy = GetWorld().Instantiate(spark, {0, 0, 0}, Quat::Identity());
    ++spawned;
    log::Info("demo: {} #{} made", copy.Name(), spawned);
  }

  size_t Alive() const {
    std::vector<SceneObject*> sparks;
    GetWorld().FindAllWithTag("Spark", sparks);
    return sparks.size();
  }

  void OnDestroy() override { log::Info("demo: {} sparks made in all", spawned); }
};

}  // namespace

void RegisterDemoScene(World& world) {
  world.Scenes().Register(kDemoSceneName,
                          [](World& w) { w.CreateObject("Director").AddComponent<DemoDirector>(); });
}

}  // namespace app
