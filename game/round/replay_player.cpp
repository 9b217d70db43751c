/*
 * Plays a recording through a live round and judges whether the round went the same way.
 * ReplayPlayer first decides whether the recording can be played at all; then Arm connects it to a
 * built round's inputs, Step runs one recorded frame at a time, and Verdict compares the outcome
 * with the recorded result. HeadlessRound supplies a round in a world of its own, and CheckReplay
 * joins the two, changing the shared screen size and round data mode for the length of the run.
 */
#include "game/round/replay_player.h"

#include <fmt/format.h>

#include "engine/core/clock.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "game/common/scene_names.h"
#include "game/round/buffs_controller.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/round_data.h"
#include "game/round/round_inputs.h"
#include "game/round/round_state_hash.h"

namespace game {

// Keeps a reference to the replay, which must outlive the player because Verdict reads its result.
// Checks go from build to tuning to the frames themselves, and the first that fails sets the
// refusal that Verdict returns.
ReplayPlayer::ReplayPlayer(const Replay& replay, const RoundSettings& settings)
    : replay_(replay), settings_(settings) {
  // The caller builds the round from Settings(), so the recorded seed has to replace whatever seed
  // was passed in.
  settings_.seed = replay.header.seed;
  if (replay.header.build != RoundBuild()) {
    refused_ = true;
    refusal_.kind = ReplayVerdict::Kind::OtherBuild;
    refusal_.message = fmt::format(
        "this replay was recorded by build {}; this is build {}, which plays rounds "
        "its own way, so it does not play it",
        replay.header.build, RoundBuild());
    return;
  }
  if (replay.header.tuningHash != RoundTuningHash(settings_)) {
    refused_ = true;
    refusal_.kind = ReplayVerdict::Kind::OtherTuning;
    refusal_.message =
        "this replay was recorded with another round tuning (Round/RoundTuning), so it is not played";
    return;
  }
  std::string error;
  std::optional<ReplayScript> script = ReadReplayOps(replay.ops, &error);
  if (!script) {
    refused_ = true;
    refusal_.kind = ReplayVerdict::Kind::Unreadable;
    refusal_.message = "the replay's frames cannot be read: " + error;
    return;
  }
  script_ = std::move(*script);
  // The ops can be well formed and still hold another number of frames than the result claims;
  // such a recording is refused before anything is played.
  if (static_cast<int64_t>(script_.frames.size()) != replay.result.frames) {
    refused_ = true;
    refusal_.kind = ReplayVerdict::Kind::Unreadable;
    refusal_.message =
        fmt::format("the replay says {} frames and holds {}", replay.result.frames, script_.frames.size());
  }
}

// The inputs get the address of a member, so the player must stay in place while the round may
// still read the script.
void ReplayPlayer::Arm(RoundInputs& inputs) {
  inputs_ = &inputs;
  inputs.Play(&script_);
}

// Runs a frame and tells whether another is left, so the call that plays the last frame already
// returns false: three frames give true, true, false.
bool ReplayPlayer::Step(engine::World& world) {
  if (refused_ || !inputs_ || inputs_->Finished() || played_ >= FrameCount()) return false;
  const ReplayFrame& frame = script_.frames[static_cast<size_t>(played_)];
  // Counted before the frame runs, which makes played_ the 1-based number of the frame in
  // progress, as the verdict's messages use it.
  ++played_;
  world.FrameOf(frame.realSeconds, frame.timeScale);
  // Events marked as coming after the frame may take effect only once FrameOf has returned.
  inputs_->ApplyAfterFrame();
  return played_ < FrameCount() && !inputs_->Finished();
}

// The checks run from the most telling to the least: a failed checkpoint names the frame nearest
// the split, while a differing final hash can only point at the end. The first mismatch is the one
// reported.
ReplayVerdict ReplayPlayer::Verdict() const {
  if (refused_) return refusal_;
  ReplayVerdict v;
  // Filled in before any comparison, so a diverged verdict also carries what this run reached.
  if (inputs_) v.reached = inputs_->Result().result;
  const ReplayResult& want = replay_.result;
  auto diverged = [&](int64_t frame, std::string why) {
    v.kind = ReplayVerdict::Kind::Diverged;
    v.divergedAt = frame;
    v.message = fmt::format("the replay diverged at frame {}: {}", frame, why);
    return v;
  };
  if (!inputs_) return diverged(1, "no round was built to play it");
  if (inputs_->DivergedAt() > 0)
    return diverged(inputs_->DivergedAt(), "the round's state differs from the recording");
  if (!inputs_->Finished()) return diverged(played_, "the recording ends and the round goes on");
  if (v.reached.frames != want.frames)
    return diverged(v.reached.frames,
                    fmt::format("the round ended there, the recording after {} frames", want.frames));
  if (v.reached.end != want.end) return diverged(want.frames, "the round ended another way");
  if (v.reached.score != want.score)
    return diverged(want.frames,
                    fmt::format("it reaches score {}, the recording says {}", v.reached.score, want.score));
  if (v.reached.hash != want.hash)
    return diverged(want.frames, "the round's final state differs from the recording");
  v.kind = ReplayVerdict::Kind::Matches;
  v.message = "the replay reaches its recorded score and state";
  return v;
}

HeadlessRound::HeadlessRound(const RoundSettings& settings)
    : settings_(settings),
      clock_(std::make_unique<engine::VirtualClock>()),
      world_(std::make_unique<engine::World>(*clock_)),
      physics_(std::make_unique<engine::PhysicsWorld2D>(*world_)) {
  // This only registers the builder; round_ stays unfilled until Load runs it.
  world_->Scenes().Register("GameScene", [this](engine::World& w) {
    round_ = BuildRound(w, settings_);
    engine::SceneObject& offer = w.CreateObject("OfferPanel");
    // The panel is there for the components that hold a pointer to it, and starts hidden.
    offer.SetActive(false);
    round_.controller->payorMenuPanel = &offer;
    round_.playerController->payorMenuPanel = &offer;
    for (CloneBuff* clone : round_.clones)
      if (clone) clone->payorMenuPanel = &offer;
    auto& pause = round_.controller->Object().AddComponent<PauseController>();
    pause.gameController = round_.controller;
    pause.playerController = round_.playerController;
  });
  world_->Scenes().Register("GameOverScene", [](engine::World&) {});
}

// Physics was made from the world, so it goes first. Left to the members' reverse order, round_
// would be destroyed before the world; here it is still there while the world is torn down.
HeadlessRound::~HeadlessRound() {
  physics_.reset();
  world_.reset();
}

void HeadlessRound::Load() {
  world_->LoadSceneNow("GameScene");
}

ReplayVerdict CheckReplay(const Replay& replay, const RoundSettings& settings) {
  ReplayPlayer player(replay, settings);
  if (!player.Ready()) return player.Verdict();
  const int width = engine::Screen::Width(), height = engine::Screen::Height();
  // Set before the round is built, since BuildRound reads the screen size while building.
  engine::Screen::SetSize(replay.header.screenWidth, replay.header.screenHeight);
  round_data::SetDetached(true);
  ReplayVerdict verdict;
  {
    // The inner block ends the round before the screen size and data mode are put back, so its
    // teardown still runs under the replay's conditions. The verdict is taken inside because it
    // reads the round's inputs.
    HeadlessRound round(player.Settings());
    round.Load();
    player.Arm(*round.Objects().inputs);
    while (player.Step(round.World())) {
    }
    verdict = player.Verdict();
  }
  round_data::SetDetached(false);
  engine::Screen::SetSize(width, height);
  return verdict;
}

// The hash is padded with zeros to a fixed width: 255 prints as 00000000000000ff.
std::string ReplayLine(const std::string& path, const ReplayResult& result) {
  return fmt::format("replay: file={} score={} frames={} hash={:016x}", path, result.score, result.frames,
                     result.hash);
}

}  // namespace game
