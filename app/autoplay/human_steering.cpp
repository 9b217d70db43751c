// A player with a person's hands and eyes: it sees only what is on screen, decides from what it
// sees, and its tap lands a reaction time later (drawn around a quarter of a second). Now and then
// the tap comes late, or a nervous second tap follows the first and turns the character back.
// Every draw comes from its own generator, so a seed repeats a run exactly.
#include <algorithm>
#include <cmath>
#include <random>

#include "app/autoplay/steering.h"
#include "app/autoplay/steering_clearance.h"

namespace app {

std::unique_ptr<Steering> MakePerfectSteering();

namespace {

// A person's timing.
constexpr double kReactionMedian = 0.25;  // seconds from seeing to the tap landing
constexpr double kReactionSpread = 0.25;  // of the log-normal: most reactions 0.17 to 0.37 s
constexpr double kReactionMin = 0.14, kReactionMax = 0.7;
constexpr double kLateChance = 0.05;               // a tap that comes late ...
constexpr double kLateMin = 0.15, kLateMax = 0.4;  // ... by this much more
constexpr double kDoubleChance = 0.02;             // a second tap right after the first
constexpr double kDoubleMin = 0.08, kDoubleMax = 0.16;
constexpr double kRethink = 0.15;  // after a tap, the next decision waits this long
// What it looks at and how it judges.
constexpr float kHorizon = 0.9f;     // seconds of travel it thinks ahead
constexpr float kDanger = 0.35f;     // turns when going on comes this close to an enemy
constexpr float kSafe = 0.8f;        // reaches for a pickup only with this much room both ways
constexpr double kGreed = 0.5;       // chance of reaching for a pickup when it may
constexpr float kLead = 0.1f;        // it taps a little ahead, knowing it is slow (less than it is)
constexpr float kMarginSeen = 0.3f;  // an enemy counts as seen with its centre this far inside

class HumanSteering : public Steering {
 public:
  explicit HumanSteering(uint64_t seed) : rng_(seed) {}

  SteeringAction Steer(const FieldView& view) override {
    SteeringAction action;
    if (tapAt_ >= 0 && view.now >= tapAt_) {
      action.tap = true;
      tapAt_ = -1;
      if (Chance(kDoubleChance)) tapAt_ = view.now + Uniform(kDoubleMin, kDoubleMax);
      thinkAt_ = view.now + kRethink;
    }
    if (buffAt_ >= 0 && view.now >= buffAt_) {
      action.buff = true;
      buffAt_ = -1;
    }
    if (tapAt_ >= 0 || view.now < thinkAt_) return action;

    // Only what the screen shows.
    auto seen = [&](const std::vector<engine::Vec2>& from, std::vector<engine::Vec2>& out) {
      out.clear();
      for (engine::Vec2 p : from) {
        if (p.y < view.screenTop - kMarginSeen && p.y > view.screenBottom + kMarginSeen &&
            p.y < view.character.y + 1)
          out.push_back(p);
      }
    };
    seen(view.enemies, enemies_);
    seen(view.pickups, pickups_);
    engine::Vec2 from = view.character;
    {
      // Where the character will be when a tap decided now lands, as the player guesses it.
      bool right = view.goingRight;
      for (float t = 0; t < kLead; t += 0.02f) {
        from.x += (right ? view.speed : -view.speed) * 0.02f;
        from.y -= view.speed * 0.02f;
        if (right && from.x > view.sideEdge)
          right = false;
        else if (!right && from.x < -view.sideEdge)
          right = true;
      }
    }
    const Clearance keep =
        LookAhead(enemies_, pickups_, from, view.goingRight, view.speed, view.sideEdge, kHorizon);
    const Clearance turn =
        LookAhead(enemies_, pickups_, from, !view.goingRight, view.speed, view.sideEdge, kHorizon);
    bool decide = false;
    if (keep.nearest < kDanger && turn.nearest > keep.nearest) {
      decide = true;
    } else if (keep.nearest > kSafe && turn.nearest > kSafe && turn.pickup && !keep.pickup) {
      decide = Chance(kGreed);
      if (!decide) thinkAt_ = view.now + kRethink;  // let that one go
    }
    if (decide) tapAt_ = view.now + Reaction();
    if (keep.nearest < 0.05f && turn.nearest < 0.05f && buffAt_ < 0 && view.now - lastBuff_ > 0.5) {
      buffAt_ = view.now + Reaction();
      lastBuff_ = buffAt_;
    }
    return action;
  }

  void Interrupt() override {
    tapAt_ = buffAt_ = -1;
    thinkAt_ = 0;
  }
  void NewRound() override {
    Interrupt();
    lastBuff_ = -1;
  }

 private:
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  double Reaction() {
    const double z = std::normal_distribution<double>(0, 1)(rng_);
    double seconds = std::clamp(kReactionMedian * std::exp(kReactionSpread * z), kReactionMin, kReactionMax);
    if (Chance(kLateChance)) seconds += Uniform(kLateMin, kLateMax);
    return seconds;
  }

  std::mt19937_64 rng_;
  double tapAt_ = -1, buffAt_ = -1, thinkAt_ = 0, lastBuff_ = -1;
  std::vector<engine::Vec2> enemies_, pickups_;
};

}  // namespace

std::unique_ptr<Steering> MakeSteering(AutoplaySkill skill, uint64_t seed) {
  if (skill == AutoplaySkill::Human) return std::make_unique<HumanSteering>(seed);
  return MakePerfectSteering();
}

}  // namespace app
