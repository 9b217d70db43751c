/*
 * Carries outside events into the running round and logs them with the frame lengths, or plays
 * them back from a script. Route queues an event in pending_; at the next frame's start FrameStart
 * counts the frame through NoteFrame and drains the queue through Take, which writes each event
 * before Apply acts on it. With a script, FrameStart applies the recorded events instead and
 * nothing is written. Finish closes the recording, and finished_ then stops further counting,
 * routing and recording.
 */
#include "game/round/round_inputs.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/data/game_config_keys.h"
#include "game/round/buffs_controller.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/round_state_hash.h"
#include "game/round/round_view.h"

namespace game {

namespace {

std::optional<Replay>& LastRound() {
  static std::optional<Replay> last;
  return last;
}

RoundInputs::Sink& TheSink() {
  static RoundInputs::Sink sink;
  return sink;
}

int BoosterIndex(round_data::Booster booster) {
  return booster == round_data::Booster::Clone ? 0 : 1;
}

}  // namespace

// There is one sink for the whole program: a new one replaces the old, and an empty one turns the
// reporting off.
void RoundInputs::SetRecordingSink(Sink sink) {
  TheSink() = std::move(sink);
}

void RoundInputs::OnCreate() {
  Instance = this;
  // Starting from the current world frame keeps the frame in which the door is made out of the
  // round's count.
  notedFrame_ = GetWorld().Time().frameCount;
  // A long round fits without the buffer growing while it is played.
  replay_.ops.reserve(64 * 1024);
  hook_ = GetWorld().AddFrameStartHook([this] { FrameStart(); });
}

void RoundInputs::OnDestroy() {
  GetWorld().RemoveFrameStartHook(hook_);
  // Left without an end (the app closed, the scene replaced): kept as a round that was not
  // finished; such a recording is never reported.
  if (!finished_) Finish(RoundEnd::Quit);
  // A newer round's door may already have taken Instance, and must keep it.
  if (Instance == this) Instance = nullptr;
}

void RoundInputs::Play(const ReplayScript* script) {
  script_ = script;
}

// Counts each world frame once, whichever caller comes first: the frame hook, Take or a data read.
// They call it before writing an event, so the frame's own entry precedes its events in the
// recording. The count is 1-based: in the round's first frame frames_ is 1 and the script's entry
// is frames[0].
void RoundInputs::NoteFrame() {
  const engine::TimeState& t = GetWorld().Time();
  if (t.frameCount <= notedFrame_ || finished_) return;
  notedFrame_ = t.frameCount;
  ++frames_;
  const ReplayFrame* recorded = nullptr;
  if (script_) {
    if (frames_ <= static_cast<int64_t>(script_->frames.size()))
      recorded = &script_->frames[static_cast<size_t>(frames_ - 1)];
    else if (divergedAt_ == 0)
      divergedAt_ = frames_;  // the recording has ended and the round goes on
  } else {
    writer_.Frame(t.unscaledDeltaTime, t.frameTimeScale);
  }
  // Recording stores a checkpoint at each multiple of kCheckpointFrames; replaying compares at the
  // same frames. A recorded frame without a checkpoint there counts as a mismatch too, and
  // divergedAt_ keeps the first one.
  if (frames_ % kCheckpointFrames == 0) {
    const uint16_t check = RoundCheckpoint();
    if (!script_)
      writer_.Checkpoint(check);
    else if (recorded && (!recorded->hasCheckpoint || recorded->checkpoint != check) && divergedAt_ == 0)
      divergedAt_ = frames_;
  }
}

void RoundInputs::FrameStart() {
  if (finished_) return;
  NoteFrame();
  if (script_) {
    // Past the script's last frame the round runs on without input.
    if (frames_ > static_cast<int64_t>(script_->frames.size())) return;
    const ReplayFrame& frame = script_->frames[static_cast<size_t>(frames_ - 1)];
    // An applied Quit sets finished_, which ends the loop before later events reach a closed
    // round.
    for (uint32_t i = 0; i < frame.eventCount && !finished_; ++i) {
      const ReplayEventEntry& e = script_->events[frame.firstEvent + i];
      if (!e.afterFrame) Apply(e.event, e.value);
    }
    return;
  }
  // What came in after last frame's start, in the order it came.
  for (size_t i = 0; i < pendingCount_ && !finished_; ++i)
    Take(pending_[i].event, pending_[i].value);
  pendingCount_ = 0;
}

bool RoundInputs::Route(RoundEvent event, int value) {
  RoundInputs* in = Instance;
  if (!in || in->finished_) return false;
  if (in->script_) return true;
  // Before the first counted frame there is none the event could follow, so it goes on to the
  // checks below.
  if (!in->GetWorld().InFrame() && in->frames_ > 0) {
    // Between two frames (a tool, a test): it acts now, before the next frame takes its length.
    in->writer_.EventAfterFrame(event, value);
    in->Apply(event, value);
    return true;
  }
  if (in->GetWorld().InFrameStart()) {
    in->Take(event, value);
    return true;
  }
  // The queue holds 32 events. The 33rd is dropped but still reported as taken, since a caller
  // acting on its own would change the round without a trace in the recording.
  if (in->pendingCount_ == in->pending_.size()) {
    engine::log::Warning("round: more than {} inputs within one frame; this one is dropped",
                         in->pending_.size());
    return true;
  }
  in->pending_[in->pendingCount_++] = {event, value};
  return true;
}

// Runs the events FrameStart skipped, those marked afterFrame. It must be called after the frame
// and before the next one starts, because frames_ picks the entry.
void RoundInputs::ApplyAfterFrame() {
  if (!script_ || finished_ || frames_ == 0 || frames_ > static_cast<int64_t>(script_->frames.size())) return;
  const ReplayFrame& frame = script_->frames[static_cast<size_t>(frames_ - 1)];
  for (uint32_t i = 0; i < frame.eventCount && !finished_; ++i) {
    const ReplayEventEntry& e = script_->events[frame.firstEvent + i];
    if (e.afterFrame) Apply(e.event, e.value);
  }
}

void RoundInputs::Take(RoundEvent event, int value) {
  // Another frame-start hook may route an event before this door's own hook has run, so the frame
  // is counted here first.
  NoteFrame();
  writer_.Event(event, value);
  Apply(event, value);
}

void RoundInputs::Apply(RoundEvent event, int value) {
  GameController* controller = GameController::Instance;
  PlayerController* player = PlayerController::Instance;
  BuffsController* buffs = BuffsController::Instance;
  PauseController* pause = controller ? controller->Object().GetComponent<PauseController>() : nullptr;
  switch (event) {
    case RoundEvent::Tap:
      if (player) player->TurnOnTap();
      break;
    case RoundEvent::BuffClone:
      if (buffs) buffs->PressClone();
      break;
    case RoundEvent::BuffDestroy:
      if (buffs) buffs->PressDestroy();
      break;
    case RoundEvent::Pause:
      if (pause) pause->BeginPause();
      break;
    case RoundEvent::Resume:
      if (pause) pause->EndPause();
      break;
    case RoundEvent::Balance:
      if (player) player->DecideOffer(value);
      break;
    case RoundEvent::PaymentSent:
      if (controller) controller->MarkPaymentOnItsWay();
      break;
    case RoundEvent::PaymentAnswered:
      if (controller) controller->TakeContinuePayment(value != 0);
      break;
    case RoundEvent::AdRewarded:
      if (controller) controller->ContinueAfterAd();
      break;
    case RoundEvent::Decline:
      if (controller) controller->DeclineOffer();
      break;
    case RoundEvent::Quit:
      engine::Time::SetTimeScale(1);
      Finish(RoundEnd::Quit);
      break;
    case RoundEvent::TokensLeft:
      // Data events touch no component; they only set what TokensLeft and Boosters return during a
      // replay.
      tokensSeen_ = true;
      tokens_ = value;
      break;
    case RoundEvent::TokensUnknown:
      tokensSeen_ = true;
      tokens_.reset();
      break;
    case RoundEvent::BoostersClone:
    case RoundEvent::BoostersDestroy: {
      const int i = event == RoundEvent::BoostersClone ? 0 : 1;
      boostersSeen_[i] = true;
      boosters_[i] = value;
      break;
    }
    case RoundEvent::Count:
      break;
  }
}

// Writes an event only when the value differs from the last one seen: reads of 5, 5 and 7 record
// two events. tokensSeen_ makes the first read count as a change even when it is nullopt.
std::optional<int> RoundInputs::TokensLeft() {
  RoundInputs* in = Instance;
  if (!in || in->finished_) return round_data::GetConfigInt(GameConfigKeys::CollectableCoinAmount);
  if (in->script_) return in->tokensSeen_ ? in->tokens_ : std::nullopt;
  const std::optional<int> now = round_data::GetConfigInt(GameConfigKeys::CollectableCoinAmount);
  if (!in->tokensSeen_ || now != in->tokens_) {
    in->NoteFrame();
    in->writer_.Event(now ? RoundEvent::TokensLeft : RoundEvent::TokensUnknown, now.value_or(0));
    in->tokensSeen_ = true;
    in->tokens_ = now;
  }
  return now;
}

int RoundInputs::Boosters(round_data::Booster booster) {
  RoundInputs* in = Instance;
  if (!in || in->finished_) return round_data::BoosterAmount(booster);
  const int i = BoosterIndex(booster);
  if (in->script_) return in->boostersSeen_[i] ? in->boosters_[i] : 0;
  const int now = round_data::BoosterAmount(booster);
  // Without the seen flag a first reading of 0 would equal the initial boosters_ value and go
  // unrecorded.
  if (!in->boostersSeen_[i] || now != in->boosters_[i]) {
    in->NoteFrame();
    in->writer_.Event(i == 0 ? RoundEvent::BoostersClone : RoundEvent::BoostersDestroy, now);
    in->boostersSeen_[i] = true;
    in->boosters_[i] = now;
  }
  return now;
}

// Lowers the remembered count along with the stored one, so with 3 left both become 2 and the next
// read records no change. A replay leaves the player's data alone and lowers just the remembered
// count.
void RoundInputs::BoosterSpent(round_data::Booster booster) {
  RoundInputs* in = Instance;
  if (!in || !in->script_) round_data::UpdateBooster(booster, -1);
  if (in && !in->finished_) in->boosters_[BoosterIndex(booster)] -= 1;
}

// Points into static storage: it outlives the round, but its contents are overwritten when the
// next recorded round ends with Over.
const Replay* RoundInputs::LastFinished() {
  return LastRound() ? &*LastRound() : nullptr;
}

void RoundInputs::RoundOver() {
  if (Instance && !Instance->finished_) Instance->Finish(RoundEnd::Over);
}

// Callers check finished_ first, so a round is closed once. The writer is flushed before replay_
// is copied or handed on.
void RoundInputs::Finish(RoundEnd end) {
  finished_ = true;
  writer_.Flush();
  ReplayResult& r = replay_.result;
  r.end = end;
  r.frames = frames_;
  r.hash = RoundStateHash(GetWorld());
  if (const std::optional<RoundView> view = ViewRound()) {
    r.score = view->score;
    r.coins = view->coinsCollected;
    r.tokens = view->tokensCollected;
    r.continuesPaid = view->continuesPaid;
    r.continuesByAd = view->continuesByAd;
  }
  replay_.header = header;
  // A replayed round fills in replay_ for Result() but neither replaces the last round nor reaches
  // the sink. A recorded round that was quit goes to the sink only.
  if (script_) return;
  if (end == RoundEnd::Over) LastRound() = replay_;
  if (TheSink()) TheSink()(replay_);
}

}  // namespace game
