// A simple player for unattended runs (--autoplay): presses "ButtonStart" on the menu, plays the
// round with taps that steer the character away from enemies (and towards coins when it is
// safe), declines the continue offer, leaves the game-over screen for the menu and starts again.
// It acts only through injected taps and clicks, as a person would. At the end of each round it
// prints one line on stdout:
//   round: score=N coins=N tokens=N seconds=S continues_paid=N continues_ad=N end=WHY
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/offer_choice.h"
#include "app/autoplay/steering.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input_script_player.h"

namespace engine {
class SceneObject;
}

namespace game {
struct RoundView;
}

namespace app {

class AutoplayBot {
 public:
  explicit AutoplayBot(engine::World& world, std::FILE* out = stdout);
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  int RoundsFinished() const { return rounds_; }
  // Every press so far: real seconds since the start and the screen point (for replays).
  struct Press {
    double time;
    engine::Vec2 point;
  };
  const std::vector<Press>& Presses() const { return presses_; }
  bool GaveUp() const { return gaveUp_; }
  // What it answers a continue offer with (autoplay_offer.cpp).
  void SetOfferChoice(OfferChoice choice) { offerChoice_ = choice; }
  // How it steers (--autoplay-skill, --autoplay-seed); perfect unless told otherwise.
  void SetSkill(AutoplaySkill skill, uint64_t seed);
  // While `waiting` answers true the player does nothing (another mode's player goes first).
  void HoldOff(std::function<bool()> waiting) { holdOff_ = std::move(waiting); }

 private:
  enum class End { Enemy, Timeout, Decline, Quit };

  void Tick();
  void PlayMenu(double now);
  void PlayRound(double now);
  void PlayGameOver(double now);
  // The continue offer, the SDK popups and the ad overlay (autoplay_offer.cpp). PlayPopups is true
  // while something covers the round.
  void PlayOffer(double now, const game::RoundView& round);
  bool PlayPopups(double now, bool offerOpen);
  void PlayRewards(double now);
  bool Click(const char* name);
  void Tap();
  void FinishRound(End end);

  engine::World& world_;
  std::FILE* out_;
  std::function<bool()> holdOff_;
  engine::World::HookId hook_ = 0;
  engine::ClickLocator locator_;
  std::string scene_;
  double sceneSince_ = 0;
  double sceneClock_ = 0;  // seconds since the current scene began
  double lastAction_ = 0;
  int startAttempts_ = 0;
  bool gaveUp_ = false;
  int rounds_ = 0;

  // The round being played.
  bool inRound_ = false;
  bool roundOver_ = false;
  bool offerSeen_ = false;
  bool declined_ = false;
  double playSeconds_ = 0;
  int score_ = 0, coinsTaken_ = 0, tokens_ = 0, paid_ = 0, ads_ = 0;
  void Record(const game::RoundView& round);
  std::unique_ptr<Steering> steering_;
  FieldView field_;
  std::vector<Press> presses_;
  void Press(float x, float y);

  // The continue offer being answered and the rewards being booked.
  OfferChoice offerChoice_ = OfferChoice::Decline;
  OfferStage offerStage_ = OfferStage::Open;
  double offerStageSince_ = 0;
  int rewardTries_ = 0;
  bool rewardAsked_ = false;
  double resultSeenAt_ = -1;
};

}  // namespace app
