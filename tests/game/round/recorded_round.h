// Records a headless round the way the game plays one: the game's round on a virtual clock, taps
// drawn from a seeded generator at frame starts' neighbours (between frames, as a tool calls), the
// offer answered by a plan (pay, then the ad, then decline). Shared by the replay tests.
#pragma once

#include <optional>
#include <random>
#include <string>

#include "engine/core/clock.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "game/data/game_config_keys.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/replay_player.h"
#include "game/round/round_data.h"
#include "game/round/round_inputs.h"

namespace replay_test {

struct RoundPlan {
  uint64_t seed = 7;
  uint64_t tapSeed = 11;
  int idleFramesBefore = 0;  // frames of another scene first (the world's clock is not at 0)
  double idleFrameSeconds = 1.0 / 60;
  int continues = 2;  // the offer: pay once, then watch the ad, then decline
  int tokens = 5;     // collectable tokens in the player's data
  int cloneBoosters = 1;
  int64_t maxFrames = 60 * 600;  // ten minutes
  std::string player;            // the backend's id of the player, as the game would know it
  bool taps = true;              // false: the character is left to run into the first enemy
};

// Plays one round; the recording its door handed over.
inline game::Replay RecordRound(const RoundPlan& plan) {
  engine::Screen::SetSize(540, 960);
  game::round_data::SetDetached(true);  // a scratch store: no player data, no backend
  game::round_data::SetConfigInt(GameConfigKeys::CollectableCoinAmount, plan.tokens);
  game::round_data::UpdateBooster(game::round_data::Booster::Clone, plan.cloneBoosters);
  std::optional<game::Replay> kept;
  game::RoundInputs::SetRecordingSink([&kept](const game::Replay& r) {
    if (!kept) kept = r;
  });
  {
    game::RoundSettings settings;
    settings.seed = plan.seed;
    game::HeadlessRound round(settings);
    engine::World& world = round.World();
    world.SetFrameTicks(240);
    world.Scenes().Register("Idle", [](engine::World& w) { w.CreateObject("Nothing"); });
    world.LoadSceneNow("Idle");
    world.RunFrames(plan.idleFramesBefore, plan.idleFrameSeconds);
    round.Load();
    round.Objects().inputs->header.player = plan.player;
    game::GameController& controller = *round.Objects().controller;
    game::PlayerController& player = *round.Objects().playerController;
    std::mt19937_64 taps(plan.tapSeed);
    int answered = 0;
    bool answering = false;
    for (int64_t frame = 0; frame < plan.maxFrames && !kept; ++frame) {
      if (player.AwaitingBalance()) {
        player.OnBalance(50);
      } else if (controller.timerAD && !answering) {
        answering = true;
        if (answered < plan.continues && answered % 2 == 0)
          controller.OnContinuePaid(true);
        else if (answered < plan.continues)
          controller.UserWantsToWatchAD();
        else
          controller.UserDoesnotWantstoPay();
        ++answered;
      } else if (!controller.timerAD) {
        answering = false;
        if (plan.taps && controller.isPlay && taps() % 23 == 0) player.Movement();
        if (controller.isPlay && taps() % 900 == 0) round.Objects().buffs->BuffClone();
      }
      round.Clock().Advance(1.0 / 60);
      world.Frame();
    }
  }
  game::RoundInputs::SetRecordingSink({});
  game::round_data::SetDetached(false);
  return kept.value_or(game::Replay{});
}

// The recording with the k-th tap moved one frame later.
inline game::Replay WithTapMoved(const game::Replay& replay, int k) {
  const auto script = game::ReadReplayOps(replay.ops, nullptr);
  game::Replay edited = replay;
  edited.ops.clear();
  game::ReplayOpWriter writer(edited.ops);
  int taps = 0;
  bool carry = false;
  for (const game::ReplayFrame& frame : script->frames) {
    writer.Frame(frame.realSeconds, frame.timeScale);
    if (frame.hasCheckpoint) writer.Checkpoint(frame.checkpoint);
    if (carry) {
      writer.Event(game::RoundEvent::Tap);
      carry = false;
    }
    for (uint32_t i = 0; i < frame.eventCount; ++i) {
      const game::ReplayEventEntry& e = script->events[frame.firstEvent + i];
      if (e.event == game::RoundEvent::Tap && taps++ == k) {
        carry = true;
        continue;
      }
      writer.Event(e.event, e.value);
    }
  }
  writer.Flush();
  return edited;
}

}  // namespace replay_test
