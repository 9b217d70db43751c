// The single-player round under load: one frame holding one physics step of a full round
// (character, three clones, the spawner's field of enemies, coins and tokens, the Destroy sweep),
// the heap allocations and scene objects made per frame once the pool is warm, and how fast a
// whole session of rounds played by the autoplay player runs on the virtual clock.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "../physics/allocation_counter.h"
#include "app/autoplay/autoplay_bot.h"
#include "app/scenes/game_over_scene.h"
#include "app/scenes/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui_runtime.h"
#include "game/data/data_manager.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/round_builder.h"
#include "game/round/round_data.h"
#include "game/round/round_view.h"
#include "sdk/api/api_connection.h"

namespace {

using game::round_data::Booster;

constexpr float kStep = 0.02f;

// A world with the game's round and game-over scenes; backend requests go to a client nobody
// polls (the round never waits on them: a missing balance is taken as 0 after its time-out).
struct Session {
  Session() {
    engine::log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::Screen::SetSize(540, 960);
    engine::Prefs::DeleteAll();
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http);
    world.Scenes().Register(app::kGameSceneName, app::BuildGameScene);
    world.Scenes().Register(app::kGameOverSceneName, app::BuildGameOverScene);
    world.LoadSceneNow(app::kGameSceneName);
  }
  ~Session() { OrvikSDK::ApiConnection::SetHttpClient(nullptr); }
  void Frame(double seconds) {
    clock.Advance(seconds);
    world.Frame();
  }
  // Clones out and the sweep on; the clones keep the character safe, so the round goes on.
  void PressBuffs() {
    game::BuffsController& buffs = *game::BuffsController::Instance;
    buffs.StopAllRoutines();  // the running timelines: a fresh press starts both again
    game::round_data::UpdateBooster(Booster::Clone, 1);
    game::round_data::UpdateBooster(Booster::Destroy, 1);
    buffs.buffClone = buffs.buffDestroy = true;
    buffs.cooldownClone = buffs.cooldownDestroy = 60;
    buffs.BuffClone();
    buffs.BuffDestroy();
  }
  size_t LiveObjects() {
    size_t n = 0;
    auto count = [&n](auto& self, const engine::SceneObject& o) -> void {
      ++n;
      for (size_t i = 0; i < o.ChildCount(); ++i)
        self(self, o.Child(i));
    };
    for (engine::Scene* scene : {&world.ActiveScene(), &world.SurvivorScene()})
      for (size_t i = 0; i < scene->RootCount(); ++i)
        count(count, scene->Root(i));
    return n;
  }

  engine::HttpClient http;
  engine::VirtualClock clock;
  engine::World world{clock};
  engine::PhysicsWorld2D physics{world};
  engine::UiRuntime ui{world};
};

// The round without its sound and haptics requests: those services belong to the shell, and with
// no audio device here they would log every request.
void Mute() {
  game::SetRoundFeedback(nullptr);
}

// Plays into a full field with everything out.
void WarmUp(Session& s) {
  Mute();
  for (int i = 0; i < 60; ++i)
    s.Frame(1.0 / 60);  // the count-in
  s.PressBuffs();
  for (int i = 0; i < 150; ++i)
    s.Frame(kStep);
}

void BM_RoundFrameWithOneStep(benchmark::State& state) {
  Session s;
  WarmUp(s);
  int frames = 0;
  for (auto _ : state) {
    if (++frames % 400 == 0) {
      state.PauseTiming();
      s.PressBuffs();
      state.ResumeTiming();
    }
    s.Frame(kStep);
  }
  state.counters["objects"] = static_cast<double>(s.LiveObjects());
  if (!game::GameController::Instance || !game::GameController::Instance->isPlay)
    state.SkipWithError("the round ended");
}
BENCHMARK(BM_RoundFrameWithOneStep)->Unit(benchmark::kMicrosecond);

void BM_RoundPhysicsStepOnly(benchmark::State& state) {
  Session s;
  WarmUp(s);
  for (auto _ : state)
    s.physics.Step(kStep);
}
BENCHMARK(BM_RoundPhysicsStepOnly)->Unit(benchmark::kMicrosecond);

// Allocations and scene-object changes per frame during play, pool warm: counted over the frames
// after a buff press (the press itself is a button, not a frame of play). Frames in which a coin
// or token was collected are counted apart: a collection shows its collect effect (from the
// kind's shelf once warm) and writes the round's count into the player's record (the record keeps
// the same object, so nothing is made). Both are pinned at zero by round_frame_alloc_test. With argument 0
// the data manager's background sync (its save and reload ticks, HTTP work) is switched off, so only the
// round itself is measured.
int Pickups() {
  const std::optional<game::RoundView> round = game::ViewRound();
  return round ? round->coinsCollected + round->tokensCollected : 0;
}

void BM_RoundAllocationsPerFrame(benchmark::State& state) {
  Session s;
  WarmUp(s);
  if (state.range(0) == 0) {
    DataManager::Instance()->CancelInvoke();
    DataManager::Instance()->SetEnabled(false);
  }
  for (int i = 0; i < 3000; ++i) {  // warm: every copy the field needs has been made
    if (i % 400 == 0) s.PressBuffs();
    s.Frame(kStep);
  }
  uint64_t frames = 0, quietFrames = 0, quietAllocations = 0, pickupFrames = 0, pickupAllocations = 0;
  int64_t objectChange = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.PressBuffs();
    s.Frame(kStep);
    const size_t before = s.LiveObjects();
    state.ResumeTiming();
    for (int i = 0; i < 400; ++i) {
      const int pickups = Pickups();
      const uint64_t a = bench_support::AllocationCount();
      s.Frame(kStep);
      const uint64_t made = bench_support::AllocationCount() - a;
      ++frames;
      if (Pickups() != pickups) {
        ++pickupFrames;
        pickupAllocations += made;
      } else {
        quietAllocations += made;
      }
    }
    state.PauseTiming();
    objectChange += static_cast<int64_t>(s.LiveObjects()) - static_cast<int64_t>(before);
    state.ResumeTiming();
  }
  quietFrames = frames - pickupFrames;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["frames_no_pickup"] = static_cast<double>(quietFrames);
  state.counters["allocs_no_pickup"] = static_cast<double>(quietAllocations);
  state.counters["frames_pickup"] = static_cast<double>(pickupFrames);
  state.counters["allocs_per_pickup_frame"] =
      pickupFrames ? static_cast<double>(pickupAllocations) / static_cast<double>(pickupFrames) : 0;
  state.counters["object_change"] = static_cast<double>(objectChange);
}
BENCHMARK(BM_RoundAllocationsPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Whole rounds played by the autoplay player, from the scene's load to the game-over screen:
// simulated seconds per wall-clock second.
void BM_AutoplayRounds(benchmark::State& state) {
  double simulated = 0, wall = 0;
  int rounds = 0;
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    Session s;
    app::AutoplayBot bot(s.world, sink);
    for (int round = 0; round < 5; ++round) {
      s.world.LoadSceneNow(app::kGameSceneName);
      Mute();
      const double begin = s.world.Time().unscaledTime;
      const auto start = std::chrono::steady_clock::now();
      while (s.world.ActiveScene().Name() == app::kGameSceneName && s.world.Time().unscaledTime - begin < 600)
        s.Frame(1.0 / 60);
      wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      simulated += s.world.Time().unscaledTime - begin;
    }
    rounds += 5;
  }
  std::fclose(sink);
  state.counters["sim_s_per_wall_s"] = simulated / wall;
  state.counters["rounds"] = rounds;
  state.counters["sim_s_per_round"] = simulated / rounds;
}
BENCHMARK(BM_AutoplayRounds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
