// Collects the collider pairs that begin to touch during a Box2D step. Box2D calls it from inside
// the step, where nothing may change the world, so it only writes down who met whom; the physics
// world delivers the calls after the step.
#pragma once

#include <vector>

#include <box2d/box2d.h>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Collider2D;

struct BegunPair {
  Ref<Collider2D> a;
  Ref<Collider2D> b;
  bool trigger = false;  // either side is a trigger
  Vec2 point{};
  Vec2 normal{};  // from a towards b
};

class ContactCollector final : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override;

  std::vector<BegunPair> begun;
  bool recording = false;  // only during a step: destroying fixtures also reports to the listener
};

// The collider a fixture belongs to (every fixture the physics world makes has one).
inline Collider2D* ColliderOf(b2Fixture* fixture) {
  return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

}  // namespace engine
