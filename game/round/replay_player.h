// Plays a recorded round again and says whether it went the same way. `ReplayPlayer` drives a
// round that the caller built (on screen, in the app's own world); `CheckReplay` builds a
// headless round of its own on a virtual clock and plays it as fast as it goes (verifying a
// score, `--replay --fast`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/round/replay_format.h"
#include "game/round/round_builder.h"

namespace engine {
class PhysicsWorld2D;
class VirtualClock;
class World;
}  // namespace engine

namespace game {

class RoundInputs;

struct ReplayVerdict {
  enum class Kind { Matches, Diverged, OtherBuild, OtherTuning, Unreadable };
  Kind kind = Kind::Unreadable;
  std::string message;     // one line for a person
  int64_t divergedAt = 0;  // Diverged: the first frame known to differ
  ReplayResult reached;    // what this run of the round came to
  bool Matches() const { return kind == Kind::Matches; }
};

class ReplayPlayer {
 public:
  // Reads the recording; Verdict() says why it cannot be played when Ready() is false.
  explicit ReplayPlayer(const Replay& replay, const RoundSettings& settings = {});
  bool Ready() const { return !refused_; }
  // The settings its round must be built with (the recording's seed in them).
  const RoundSettings& Settings() const { return settings_; }
  // The round built from Settings() in `world`: its door now plays the recording.
  void Arm(RoundInputs& inputs);
  // Runs the next recorded frame; false once all have run (or the round has ended).
  bool Step(engine::World& world);
  int64_t FramesPlayed() const { return played_; }
  int64_t FrameCount() const { return static_cast<int64_t>(script_.frames.size()); }
  // After the last step: did the round go as recorded?
  ReplayVerdict Verdict() const;

 private:
  const Replay& replay_;
  RoundSettings settings_;
  ReplayScript script_;
  RoundInputs* inputs_ = nullptr;
  int64_t played_ = 0;
  bool refused_ = false;
  ReplayVerdict refusal_;
};

// The round as the game scene builds it, less what is only seen or heard (the offer panel the
// character looks at and the pause controller are there), in a world of its own on a virtual
// clock. Load() builds it.
class HeadlessRound {
 public:
  explicit HeadlessRound(const RoundSettings& settings = {});
  ~HeadlessRound();
  void Load();
  engine::World& World() { return *world_; }
  engine::VirtualClock& Clock() { return *clock_; }
  RoundObjects& Objects() { return round_; }

 private:
  RoundSettings settings_;
  std::unique_ptr<engine::VirtualClock> clock_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::PhysicsWorld2D> physics_;
  RoundObjects round_;
};

// Builds a round of its own from the recording and plays it headless.
ReplayVerdict CheckReplay(const Replay& replay, const RoundSettings& settings = {});

// "replay: file=PATH score=N frames=F hash=H" (hash in 16 hex digits).
std::string ReplayLine(const std::string& path, const ReplayResult& result);

}  // namespace game
