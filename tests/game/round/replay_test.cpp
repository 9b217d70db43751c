// Recorded rounds: the file format, and that a round played again from its recording reaches the
// same score and final state, whatever the run did before it, while any change to the recording
// is caught.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/round/replay_format.h"
#include "game/round/replay_player.h"
#include "recorded_round.h"

namespace {

using game::ReplayVerdict;
using game::RoundEvent;
using replay_test::RecordRound;
using replay_test::RoundPlan;

TEST(ReplayFormat, FramesAndEventsComeBackAsWritten) {
  struct Frame {
    float seconds;
    float scale;
    std::vector<std::pair<RoundEvent, int>> events;
  };
  // The samples cover a frame without events, one with several, a frozen one, uneven lengths, and
  // event values that are negative or too large for two bytes.
  const std::vector<Frame> frames = {
      {1.0f / 60, 1, {}},
      {1.0f / 60, 1, {{RoundEvent::Tap, 0}}},
      {1.0f / 60, 0, {{RoundEvent::Balance, 7}, {RoundEvent::PaymentAnswered, 1}}},
      {0.0123f, 0, {}},
      {0.25f, 1, {{RoundEvent::TokensLeft, -3}, {RoundEvent::BoostersClone, 200000}}},
      {1.0f / 60, 0.5f, {{RoundEvent::Quit, 0}}},
  };
  std::vector<uint8_t> ops;
  game::ReplayOpWriter writer(ops);
  for (int repeat = 0; repeat < 200; ++repeat)  // long runs cross the run length's limit
    writer.Frame(1.0f / 60, 1);
  for (const Frame& f : frames) {
    // An event belongs to the frame written last, so the frame always goes first.
    writer.Frame(f.seconds, f.scale);
    for (const auto& [event, value] : f.events)
      writer.Event(event, value);
  }
  // The stream is complete only after the flush; the bytes are not read before it.
  writer.Flush();
  std::string error;
  const auto script = game::ReadReplayOps(ops, &error);
  ASSERT_TRUE(script) << error;
  // Runs of equal frames come back as one entry per frame: 200 repeats and the 6 samples make 206,
  // with the samples starting at index 200.
  ASSERT_EQ(script->frames.size(), 200 + frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    const game::ReplayFrame& got = script->frames[200 + i];
    // Compared exactly, without a tolerance: a replay has to step through the same float times as
    // the recording, or its state could drift.
    EXPECT_EQ(got.realSeconds, frames[i].seconds) << i;
    EXPECT_EQ(got.timeScale, frames[i].scale) << i;
    ASSERT_EQ(got.eventCount, frames[i].events.size()) << i;
    // The script keeps the events of all frames in one array; a frame holds only the index of its
    // first event and their number.
    for (uint32_t e = 0; e < got.eventCount; ++e) {
      EXPECT_EQ(script->events[got.firstEvent + e].event, frames[i].events[e].first);
      EXPECT_EQ(script->events[got.firstEvent + e].value, frames[i].events[e].second);
    }
  }
}

TEST(ReplayFormat, DamagedFilesAreRefusedWithAReason) {
  game::Replay replay;
  replay.header.build = "1.0+abc";
  replay.header.player = "u1";
  replay.result.score = 12;
  game::ReplayOpWriter writer(replay.ops);
  writer.Frame(1.0f / 60, 1);
  writer.Event(RoundEvent::Tap);
  writer.Flush();
  // The intact file is decoded first, so that the refusals below can be put down to the damage
  // alone.
  const std::vector<uint8_t> good = game::EncodeReplay(replay);
  std::string error;
  const auto back = game::DecodeReplay(good, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->header.build, "1.0+abc");
  EXPECT_EQ(back->header.player, "u1");
  EXPECT_EQ(back->result.score, 12);
  EXPECT_EQ(back->ops, replay.ops);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Each damaged copy differs from the good file by a single byte: the last one missing, one too
  // many at the end, or the first one changed.
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  const Case cases[] = {
      {"cut short", cut}, {"trailing bytes", longer}, {"not a replay", magic}, {"empty", {}}};
  for (const Case& c : cases) {
    // Cleared for each case, so a reason left over from the one before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(game::DecodeReplay(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // These streams go straight to the op reader, without a file around them: one holds an op it
  // does not know, the other opens with an event before there is a frame it could belong to.
  const std::vector<uint8_t> unknownOp = {0x80, 4, 0x00, 0x9F};
  EXPECT_FALSE(game::ReadReplayOps(unknownOp, &error));
  const std::vector<uint8_t> eventFirst = {0xA0};
  EXPECT_FALSE(game::ReadReplayOps(eventFirst, &error));
}

TEST(ReplayCheck, ARecordedRoundWithContinuesReachesItsScoreAndState) {
  const game::Replay replay = RecordRound({});
  // RecordRound hands back a default Replay when no recording arrived, so these two checks make
  // sure there is a real round to compare.
  ASSERT_EQ(replay.result.end, game::RoundEnd::Over);
  ASSERT_GT(replay.result.score, 0);
  // The default plan answers two offers, the first by paying and the second with the ad, and
  // declines the third, which ends the round.
  EXPECT_EQ(replay.result.continuesPaid, 1);
  EXPECT_EQ(replay.result.continuesByAd, 1);
  const ReplayVerdict verdict = game::CheckReplay(replay);
  EXPECT_TRUE(verdict.Matches()) << verdict.message;
  EXPECT_EQ(verdict.reached.score, replay.result.score);
  EXPECT_EQ(verdict.reached.hash, replay.result.hash);
  EXPECT_EQ(verdict.reached.frames, replay.result.frames);
}

// What a run did before a round (how many frames, how long they were) changes nothing in it: the
// reason a seeded round used to come out differently when a machine was busy.
TEST(ReplayCheck, ARoundDoesNotDependOnWhatTheRunDidBefore) {
  // The reference round runs no idle frames before it loads.
  const game::Replay first = RecordRound({});
  struct Before {
    int frames;
    double seconds;
  };
  // The idle time ranges from a single frame to 500 frames of 0.0131 s, about 6.5 s, and includes
  // a few very long frames (7 of 0.3 s).
  for (const Before before :
       {Before{1, 1.0 / 60}, Before{37, 1.0 / 60}, Before{500, 0.0131}, Before{7, 0.3}}) {
    RoundPlan plan;
    plan.idleFramesBefore = before.frames;
    plan.idleFrameSeconds = before.seconds;
    const game::Replay again = RecordRound(plan);
    EXPECT_EQ(again.result.score, first.result.score) << before.frames;
    EXPECT_EQ(again.result.hash, first.result.hash) << before.frames;
    // Equal ops mean the same frames and the same events in them, not merely the same outcome.
    EXPECT_EQ(again.ops, first.ops) << before.frames;
  }
  // The counter-check: another seed with the same tap seed must give another hash, otherwise the
  // equal hashes above would prove little.
  RoundPlan other;
  other.seed = 8;
  EXPECT_NE(RecordRound(other).result.hash, first.result.hash);
}

TEST(ReplayCheck, AnyChangeToARecordingIsCaught) {
  const game::Replay replay = RecordRound({});
  struct Case {
    const char* what;
    game::Replay edited;
    ReplayVerdict::Kind kind;
  };
  std::vector<Case> cases;
  // Taps are counted from 0, so this moves the fourth one. The case has to stay first in the list,
  // because the end of the test reads it as cases[0].
  cases.push_back(
      {"one tap a frame later", replay_test::WithTapMoved(replay, 3), ReplayVerdict::Kind::Diverged});
  // Only the claimed result changes here. The ops are untouched, so playing them again still
  // reaches the real score, one below the claim.
  game::Replay score = replay;
  score.result.score += 1;
  cases.push_back({"a higher score", score, ReplayVerdict::Kind::Diverged});
  // The same taps are played into a round built from another seed, which no longer reaches the
  // recorded state.
  game::Replay seed = replay;
  seed.header.seed += 1;
  cases.push_back({"another seed", seed, ReplayVerdict::Kind::Diverged});
  game::Replay hash = replay;
  hash.result.hash ^= 1;
  cases.push_back({"another final state", hash, ReplayVerdict::Kind::Diverged});
  // A recording from another build or with another tuning gets a verdict of its own rather than
  // Diverged, so a caller can tell a mismatched game from an altered round.
  game::Replay build = replay;
  build.header.build = "0.0.1+000000000000";
  cases.push_back({"another build", build, ReplayVerdict::Kind::OtherBuild});
  game::Replay tuning = replay;
  // Flipping one bit is certain to give a different hash, whatever its value was.
  tuning.header.tuningHash ^= 1;
  cases.push_back({"another tuning", tuning, ReplayVerdict::Kind::OtherTuning});
  for (const Case& c : cases) {
    const ReplayVerdict verdict = game::CheckReplay(c.edited);
    EXPECT_EQ(verdict.kind, c.kind) << c.what << ": " << verdict.message;
    EXPECT_FALSE(verdict.message.empty()) << c.what;
  }
  // The moved tap sends the round another way: its state differs well before the end.
  const ReplayVerdict moved = game::CheckReplay(cases[0].edited);
  // Strictly inside the recording: the check notices the difference along the way, not just when
  // it compares the final result.
  EXPECT_GT(moved.divergedAt, 0);
  EXPECT_LT(moved.divergedAt, replay.result.frames);
}

}  // namespace
