// The one door between a single-player round and the outside world. Taps, buff presses, pauses,
// the coin balance, the continue offer's answers and the data values the round reads all pass
// through here, and only at the start of a frame: a call that comes later in a frame (a key read
// in an every-frame moment, a tool between frames) waits for the next frame's start. So a round is
// a function of its seed, its frames' lengths and what came through this door, which is what the
// door records, frame by frame, into the round's replay. Played from a replay, the door lets
// nothing from outside in and hands the round what the recording says instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "game/round/replay_format.h"
#include "game/round/round_data.h"

namespace game {

class RoundInputs : public engine::Component {
 public:
  static inline RoundInputs* Instance = nullptr;

  // Who hears a finished recording (the app keeps it on disk and reports it with the score).
  using Sink = std::function<void(const Replay&)>;
  static void SetRecordingSink(Sink sink);

  // What the recording says the round was played from (the builder fills it in).
  ReplayHeader header;

  // Plays `script` (kept by the caller) instead of listening to the outside world. Call before
  // the round's first frame.
  void Play(const ReplayScript* script);
  bool Replaying() const { return script_ != nullptr; }
  static bool RoundIsReplayed() { return Instance != nullptr && Instance->Replaying(); }

  // The round's entry points call this first. True: the call was taken here (applied now, at the
  // next frame's start, or dropped because the round plays a recording), so the caller does
  // nothing more. False: there is no door (a part built on its own in a test) or the round is over:
  // the caller acts itself.
  static bool Route(RoundEvent event, int value = 0);

  // Data the round reads: from the player's data (recorded when it changes), or from the
  // recording.
  static std::optional<int> TokensLeft();
  static int Boosters(round_data::Booster booster);
  static void BoosterSpent(round_data::Booster booster);

  // Played from a recording: the events that came after the frame just run (its player calls this
  // between frames).
  void ApplyAfterFrame();

  // The recording of the last round played to its end here (not replayed), or nullptr.
  static const Replay* LastFinished();

  // The round ended (its GameOver): the recording is complete and handed to the sink.
  static void RoundOver();

  bool Finished() const { return finished_; }
  int64_t Frames() const { return frames_; }
  // When played from a recording: the first frame whose checkpoint disagreed (0: none so far).
  int64_t DivergedAt() const { return divergedAt_; }
  // The finished recording (also when replaying: what this run made of it).
  const Replay& Result() const { return replay_; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  struct Pending {
    RoundEvent event;
    int value;
  };
  void FrameStart();
  void NoteFrame();
  void Take(RoundEvent event, int value);
  void Apply(RoundEvent event, int value);
  void Finish(RoundEnd end);

  const ReplayScript* script_ = nullptr;
  engine::World::HookId hook_ = 0;
  int64_t notedFrame_ = 0;  // the world frame last counted as one of the round's
  int64_t frames_ = 0;      // the round's frames so far
  int64_t divergedAt_ = 0;
  bool finished_ = false;
  std::array<Pending, 32> pending_{};
  size_t pendingCount_ = 0;
  // The data values as the round last saw them (nullopt for tokens: not readable).
  std::optional<int> tokens_;
  bool tokensSeen_ = false;
  int boosters_[2] = {0, 0};
  bool boostersSeen_[2] = {false, false};
  Replay replay_;
  ReplayOpWriter writer_{replay_.ops};
};

}  // namespace game
