// How the unattended player steers the character: what it sees of the field and what it does
// about it. `perfect` sees the whole field ahead and turns the very frame it should; `human` sees
// only the screen, answers with a person's reaction time and now and then taps late or twice.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/cli/autoplay_skill.h"
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace app {

// The playing field as the player reads it at one moment.
struct FieldView {
  double now = 0;  // real seconds since the round's scene began
  engine::Vec2 character{};
  bool goingRight = false;
  float speed = 0;      // world units per second on each axis
  float sideEdge = 0;   // the character turns when its centre passes ±sideEdge
  float screenTop = 0;  // world y range shown on screen
  float screenBottom = 0;
  std::vector<engine::Vec2> enemies;  // every enemy in the field, seen or not
  std::vector<engine::Vec2> pickups;  // coins and tokens
};

// What the player does this frame.
struct SteeringAction {
  bool tap = false;   // turn the character round
  bool buff = false;  // press a ready buff (Clone first, then Destroy)
};

class Steering {
 public:
  virtual ~Steering() = default;
  // Called once per frame of play; `view` is only valid during the call.
  virtual SteeringAction Steer(const FieldView& view) = 0;
  // Play stopped (a fatal contact, the offer): whatever was about to be done is forgotten.
  virtual void Interrupt() {}
  // A new round begins; its clock (FieldView::now) starts again at 0.
  virtual void NewRound() {}
};

// Fills `view` with the field of the running round; false when no round is being played.
bool ReadField(engine::World& world, double now, FieldView& view);

std::unique_ptr<Steering> MakeSteering(AutoplaySkill skill, uint64_t seed);

}  // namespace app
