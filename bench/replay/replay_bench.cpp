// Recorded rounds: what recording costs a playing frame (next to the frame itself), how fast a
// verifier plays a recorded round again (game seconds per CPU second: real time is 1), and how
// many bytes a minute of play takes. The round is the game's own, played by the perfect autoplay
// steering on a virtual clock at 60 frames per second with frame ticks, as the app runs it.
//   cmake --preset release && cmake --build --preset release --target replay_bench
//   build/release/bin/replay_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>

#include "../physics/allocation_counter.h"
#include "app/autoplay/steering.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "game/data/game_config_keys.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/replay_format.h"
#include "game/round/replay_player.h"
#include "game/round/round_data.h"
#include "game/round/round_inputs.h"
#include "game/round/round_state_hash.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A headless round steered by the perfect player; it never dies soon, so any length of play can
// be had. The offer (if it comes) is declined.
struct PlayedRound {
  explicit PlayedRound(uint64_t seed)
      : round([seed] {
          game::RoundSettings s;
          s.seed = seed;
          return s;
        }()) {
    engine::log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::Screen::SetSize(540, 960);
    game::round_data::SetDetached(true);
    game::round_data::SetConfigInt(GameConfigKeys::CollectableCoinAmount, 50);
    round.World().SetFrameTicks(240);
    round.Load();
  }
  ~PlayedRound() { game::round_data::SetDetached(false); }
  // One frame of play, steering first (between frames, as a tool calls).
  void Frame() {
    game::PlayerController& player = *round.Objects().playerController;
    game::GameController& controller = *round.Objects().controller;
    if (player.AwaitingBalance()) player.OnBalance(0);
    if (controller.timerAD) controller.UserDoesnotWantstoPay();
    if (controller.isPlay && app::ReadField(round.World(), round.World().Time().unscaledTime, view)) {
      if (steering->Steer(view).tap) player.Movement();
    }
    round.Clock().Advance(kFrame);
    round.World().Frame();
  }
  game::HeadlessRound round;
  std::unique_ptr<app::Steering> steering = app::MakeSteering(app::AutoplaySkill::Perfect, 1);
  app::FieldView view;
};

// A round of about `seconds` of play, ended by its player declining... or by the clock: the
// recording is taken when the round ends or when the time is up (the door is then closed by hand).
game::Replay RecordMinutes(double seconds) {
  std::optional<game::Replay> kept;
  game::RoundInputs::SetRecordingSink([&kept](const game::Replay& r) { kept = r; });
  {
    PlayedRound played(3);
    const int frames = static_cast<int>(seconds / kFrame);
    for (int i = 0; i < frames && !kept; ++i)
      played.Frame();
    if (!kept) game::RoundInputs::RoundOver();  // ends the recording as a finished round
  }
  game::RoundInputs::SetRecordingSink({});
  return kept.value_or(game::Replay{});
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reference: a playing frame of the round (recording included, as always). A round that ends is
// replaced by a new one outside the timing, so every frame timed is one of play.
void BM_RoundFrame(benchmark::State& state) {
  uint64_t seed = 5;
  auto fresh = [&seed] {
    auto played = std::make_unique<PlayedRound>(seed++);
    for (int i = 0; i < 120; ++i)
      played->Frame();
    return played;
  };
  std::unique_ptr<PlayedRound> played = fresh();
  uint64_t allocations = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (!played->round.Objects().controller->isPlay) {
      state.PauseTiming();
      played.reset();
      played = fresh();
      state.ResumeTiming();
      continue;
    }
    const uint64_t before = bench_support::AllocationCount();
    played->Frame();
    allocations += bench_support::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(1, frames));
}
BENCHMARK(BM_RoundFrame);

// What recording adds to a frame: the frame's length into the runs and, every 30th frame, the
// checkpoint of the round's state, into a buffer reserved as the door reserves it.
void BM_RecordingOfAFrame(benchmark::State& state) {
  PlayedRound played(5);
  for (int i = 0; i < 120; ++i)
    played.Frame();
  std::vector<uint8_t> ops;
  ops.reserve(64 * 1024);
  game::ReplayOpWriter writer(ops);
  int64_t frame = 0;
  const uint64_t allocations = bench_support::AllocationCount();
  for (auto _ : state) {
    writer.Frame(static_cast<float>(4.0 / 240), 1);
    if (++frame % game::kCheckpointFrames == 0) writer.Checkpoint(game::RoundCheckpoint());
    if (ops.size() > 60 * 1024) ops.clear();  // keep within the reserve
    benchmark::DoNotOptimize(ops.data());
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(bench_support::AllocationCount() - allocations) / static_cast<double>(frame);
}
BENCHMARK(BM_RecordingOfAFrame);

// A minute of play checked again from its recording, as switchback-verify does.
void BM_VerifyAMinute(benchmark::State& state) {
  static const game::Replay replay = RecordMinutes(60);
  double cpu = 0, gameSeconds = 0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    const game::ReplayVerdict verdict = game::CheckReplay(replay);
    cpu += CpuSeconds() - start;
    if (!verdict.Matches()) state.SkipWithError(verdict.message.c_str());
    gameSeconds += static_cast<double>(replay.result.frames) * kFrame;
  }
  state.counters["game_s_per_cpu_s"] = gameSeconds / cpu;
  state.counters["frames"] = static_cast<double>(replay.result.frames);
  state.counters["replay_bytes"] = static_cast<double>(game::EncodeReplay(replay).size());
  state.counters["bytes_per_minute"] = static_cast<double>(game::EncodeReplay(replay).size()) * 60.0 /
                                       (static_cast<double>(replay.result.frames) * kFrame);
}
BENCHMARK(BM_VerifyAMinute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
