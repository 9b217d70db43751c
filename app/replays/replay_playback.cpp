/*
 * Plays a recording again and turns the outcome into an exit code. The file is decoded first; a
 * fast run hands it to CheckReplay, while the on-screen run opens a presentation, builds the real
 * game scene around a ReplayPlayer and steps it frame by frame. Both ways end in Report.
 */
#include "app/replays/replay_playback.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/replays/replay_keeper.h"
#include "app/scenes/game_scene.h"
#include "app/scenes/register_scenes.h"
#include "app/services/app_services.h"
#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "game/round/replay_player.h"
#include "game/round/round_data.h"

namespace app {

namespace {

// A mismatch goes to stderr in place of the replay line, so a run that went another way prints no
// result line here.
int Report(const AppOptions& options, const game::ReplayVerdict& verdict) {
  if (!verdict.Matches()) {
    std::fprintf(stderr, "switchback: %s\n", verdict.message.c_str());
    return 1;
  }
  std::printf("%s\n", game::ReplayLine(options.replay->string(), verdict.reached).c_str());
  std::fflush(stdout);
  return 0;
}

// On screen: the game scene with its HUD, its frames as long as they were when it was played.
int PlayOnScreen(const AppOptions& options, const AppPaths& paths, const game::Replay& replay) {
  game::ReplayPlayer player(replay);
  if (!player.Ready()) return Report(options, player.Verdict());
  engine::RealClock clock;
  engine::World world(clock);
  AppServices services(world, paths, "", options.headless, false);
  PresenterOptions presentation;
  presentation.headless = options.headless;
  // The recording's screen: the round's edges are where that screen's were.
  presentation.windowSize =
      std::pair{static_cast<int>(replay.header.screenWidth), static_cast<int>(replay.header.screenHeight)};
  std::string error;
  if (!services.OpenPresentation(presentation, error)) {
    std::fprintf(stderr, "switchback: %s\n", error.c_str());
    return 1;
  }
  game::round_data::SetDetached(true);
  RegisterGameScenes(world);
  // BuildGameScene reads this pointer while it builds, so it is set just before the load and
  // cleared straight after; otherwise a later game scene could find a player that lived on this
  // stack frame.
  PlayRecordingInNextRound(&player);
  world.LoadSceneNow(kGameSceneName);
  PlayRecordingInNextRound(nullptr);
  auto next = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < player.FrameCount(); ++i) {
    const bool more = player.Step(world);
    // The deadline adds up from the start and not from the present moment, so work time is
    // absorbed: a 16 ms frame whose step took 5 ms sleeps 11 ms, and a late frame is caught up by
    // later ones.
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(world.Time().unscaledDeltaTime));
    std::this_thread::sleep_until(next);
    if (!more) break;
  }
  const game::ReplayVerdict verdict = player.Verdict();
  game::round_data::SetDetached(false);
  services.Finish();
  return Report(options, verdict);
}

}  // namespace

int PlayReplayFile(const AppOptions& options, const AppPaths& paths) {
  std::string error;
  std::optional<game::Replay> replay = ReadReplayFile(*options.replay, error);
  if (!replay) {
    std::fprintf(stderr, "switchback: %s\n", error.c_str());
    return 1;
  }
  if (options.fast) return Report(options, game::CheckReplay(*replay));
  return PlayOnScreen(options, paths, *replay);
}

}  // namespace app
