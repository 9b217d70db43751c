// The player that never misses: it sees the whole field a little over a second ahead and turns on
// the frame it decides to.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/autoplay/steering.h"
#include "app/autoplay/steering_clearance.h"

namespace app {

namespace {

constexpr float kStep = 0.03f;

class PerfectSteering : public Steering {
 public:
  SteeringAction Steer(const FieldView& view) override {
    static constexpr float kHorizon = 1.1f;  // seconds of travel looked ahead
    // What lies ahead within the look-ahead (a little more for safety).
    auto ahead = [&](const std::vector<engine::Vec2>& from, std::vector<engine::Vec2>& out) {
      out.clear();
      for (engine::Vec2 p : from) {
        const float dy = p.y - view.character.y;
        if (dy < 1 && dy > -(view.speed * kHorizon + 1.5f)) out.push_back(p);
      }
    };
    ahead(view.enemies, enemies_);
    ahead(view.pickups, pickups_);
    const Clearance keep =
        LookAhead(enemies_, pickups_, view.character, view.goingRight, view.speed, view.sideEdge, kHorizon);
    const Clearance turn =
        LookAhead(enemies_, pickups_, view.character, !view.goingRight, view.speed, view.sideEdge, kHorizon);
    SteeringAction action;
    bool tap = false;
    if (keep.nearest < 0.2f && turn.nearest > keep.nearest)
      tap = true;
    else if (keep.nearest > 0.6f && turn.nearest > 0.6f && turn.pickup && !keep.pickup)
      tap = true;
    if (tap && view.now - lastTap_ >= 0.12) {
      action.tap = true;
      lastTap_ = view.now;
    }
    // Cornered either way: a buff, if one is ready.
    if (keep.nearest < 0.05f && turn.nearest < 0.05f && view.now - lastBuff_ > 0.5) {
      lastBuff_ = view.now;
      action.buff = true;
    }
    return action;
  }

 private:
  std::vector<engine::Vec2> enemies_, pickups_;
  void NewRound() override { lastTap_ = lastBuff_ = -1; }
  double lastTap_ = -1, lastBuff_ = -1;
};

}  // namespace

Clearance LookAhead(const std::vector<engine::Vec2>& enemies, const std::vector<engine::Vec2>& pickups,
                    engine::Vec2 start, bool right, float speed, float edge, float horizon) {
  Clearance result{std::numeric_limits<float>::max(), false};
  engine::Vec2 p = start;
  for (float t = kStep; t <= horizon; t += kStep) {
    p.x += (right ? speed : -speed) * kStep;
    p.y -= speed * kStep;
    if (right && p.x > edge)
      right = false;
    else if (!right && p.x < -edge)
      right = true;
    for (engine::Vec2 enemy : enemies) {
      // Nearer dangers count more than far ones: the far ones can still be steered round.
      result.nearest = std::min(result.nearest, (enemy - p).Length() - kHitDistance + t * 0.15f);
    }
    for (engine::Vec2 c : pickups) {
      if ((c - p).Length() < 0.5f) result.pickup = true;
    }
  }
  return result;
}

std::unique_ptr<Steering> MakePerfectSteering() {
  return std::make_unique<PerfectSteering>();
}

}  // namespace app
