#include "app/autoplay/autoplay_bot.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/script_targets.h"
#include "game/common/scene_names.h"
#include "game/round/round_view.h"

namespace app {

namespace {
constexpr double kThinkSeconds = 1.2;  // a person's pause before pressing a button on a screen
constexpr int kStartAttempts = 4;
}  // namespace

AutoplayBot::AutoplayBot(engine::World& world, std::FILE* out)
    : world_(world),
      out_(out),
      locator_(engine::UiClickLocator(world)),
      steering_(MakeSteering(AutoplaySkill::Perfect, 0)) {
  hook_ = world_.AddFrameStartHook([this] { Tick(); });
  presses_.reserve(1024);
}

AutoplayBot::~AutoplayBot() {
  world_.RemoveFrameStartHook(hook_);
  if (inRound_) FinishRound(End::Quit);
}

void AutoplayBot::SetSkill(AutoplaySkill skill, uint64_t seed) {
  steering_ = MakeSteering(skill, seed);
}

bool AutoplayBot::Click(const char* name) {
  engine::ClickTarget target = locator_(name);
  if (target.status != engine::ClickTarget::Status::Ready) return false;
  Press(target.point.x, target.point.y);
  return true;
}

void AutoplayBot::Press(float x, float y) {
  presses_.push_back({world_.Time().unscaledTime, {x, y}});
  engine::Input::InjectTap(x, y);
}

void AutoplayBot::Tap() {
  // Middle of the screen: the tap-to-turn area, clear of the HUD's buttons.
  Press(static_cast<float>(engine::Screen::Width()) * 0.5f,
        static_cast<float>(engine::Screen::Height()) * 0.45f);
}

void AutoplayBot::Tick() {
  if (holdOff_ && holdOff_()) return;
  // The player's clock starts again with every scene, counted in the frames' own lengths: what it
  // does in a round then depends on the round alone, not on how long the run had gone on before
  // (a sum of frame lengths rounds differently at different totals).
  sceneClock_ += world_.Time().unscaledDeltaTime;
  const std::string& scene = world_.ActiveScene().Name();
  if (scene != scene_) {
    if (inRound_ && scene_ == "GameScene") FinishRound(End::Quit);
    roundOver_ = false;
    scene_ = scene;
    sceneClock_ = 0;
    sceneSince_ = 0;
    lastAction_ = 0;
    resultSeenAt_ = -1;
    offerStageSince_ = 0;
  }
  const double now = sceneClock_;
  if (gaveUp_) return;
  if (scene == "GameScene")
    PlayRound(now);
  else if (scene == "GameOverScene")
    PlayGameOver(now);
  else
    PlayMenu(now);
}

void AutoplayBot::PlayMenu(double now) {
  if (now - lastAction_ < kThinkSeconds * 2) return;
  lastAction_ = now;
  // The first-entry how-to overlay covers the menu until its arrows are pressed.
  if (Click("ArrowLast") || Click("ArrowFirst")) return;
  if (Click(game::object_names::kButtonStart)) {
    // Presses that do not lead to a round (no energy left) end the run's playing.
    if (++startAttempts_ > kStartAttempts) {
      gaveUp_ = true;
      engine::log::Info("autoplay: the menu does not start a round any more; stopping");
    }
  }
}

void AutoplayBot::PlayGameOver(double now) {
  if (now - lastAction_ < kThinkSeconds) return;
  PlayRewards(now);
}

void AutoplayBot::PlayRound(double now) {
  // The round as a watcher sees it; its components' fields are the round's own.
  const std::optional<game::RoundView> round = game::ViewRound();
  if (!round || roundOver_) return;
  if (!inRound_) {
    inRound_ = true;
    startAttempts_ = 0;
    offerSeen_ = declined_ = false;
    rewardAsked_ = false;
    rewardTries_ = 0;
    playSeconds_ = 0;
    score_ = coinsTaken_ = tokens_ = paid_ = ads_ = 0;
    steering_->NewRound();
  }
  Record(*round);
  if (round->over) {
    FinishRound(declined_ ? End::Decline : (offerSeen_ ? End::Timeout : End::Enemy));
    return;
  }
  if (PlayPopups(now, round->offerOpen)) return;
  if (round->offerOpen) {
    PlayOffer(now, *round);
    return;
  }
  if (!round->playing || !round->characterPresent || round->characterSpeed <= 0) {
    steering_->Interrupt();
    return;
  }
  playSeconds_ += world_.Time().deltaTime;

  if (!ReadField(world_, now, field_)) return;
  const SteeringAction action = steering_->Steer(field_);
  if (action.tap) Tap();
  if (action.buff && !Click("ButtonBuffClone")) Click("ButtonBuffDestroy");
}

void AutoplayBot::Record(const game::RoundView& round) {
  // Read while the round's scene is still there: a round left for the menu ends with it.
  score_ = round.score;
  ads_ = round.continuesByAd;
  paid_ = round.continuesPaid;
  coinsTaken_ = round.coinsCollected;
  tokens_ = round.tokensCollected;
}

void AutoplayBot::FinishRound(End end) {
  inRound_ = false;
  roundOver_ = true;  // until the round's scene has gone
  ++rounds_;
  static constexpr const char* kWhy[] = {"enemy", "timeout", "decline", "quit"};
  std::fprintf(out_,
               "round: score=%d coins=%d tokens=%d seconds=%.1f continues_paid=%d continues_ad=%d end=%s\n",
               score_, coinsTaken_, tokens_, playSeconds_, paid_, ads_, kWhy[static_cast<int>(end)]);
  std::fflush(out_);
}

}  // namespace app
