// A world on a virtual clock with real 2D physics, and small builders for the objects the tests
// move around. Frames are one physics step long (0.02 s) unless a test says otherwise.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "engine/core/recorder.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace engine::test_support {

constexpr double kStep = 0.02;

// Sets its body's velocity at every physics step, as the game's movers do.
class Mover : public Component {
 public:
  explicit Mover(Vec2 velocity) : velocity(velocity) {}
  void EveryPhysicsStep() override {
    if (auto* body = Object().GetComponent<Rigidbody2D>()) body->SetVelocity(velocity);
  }
  Vec2 velocity;
};

// Keeps the last contact it was given, for checking the fields.
class ContactKeeper : public Component {
 public:
  void OnContact(const Contact& c) override {
    last = c;
    ++contacts;
  }
  void OnTriggerEnter(const Contact& c) override {
    last = c;
    ++triggers;
  }
  Contact last{};
  int contacts = 0;
  int triggers = 0;
};

class PhysicsTest : public ::testing::Test {
 protected:
  // A scene object with a tag, a recorder writing "<label>:..." into the journal, and a position.
  SceneObject& Make(const std::string& label, const std::string& tag, Vec2 position) {
    SceneObject& o = world.CreateObject(label);
    o.SetTag(tag);
    o.transform.SetPosition(position);
    o.AddComponent<Recorder>(journal, label);
    return o;
  }
  SceneObject& Ball(const std::string& label, const std::string& tag, Vec2 position, float radius = 0.5f,
                    RigidbodyType2D type = RigidbodyType2D::Dynamic) {
    SceneObject& o = Make(label, tag, position);
    o.AddComponent<Rigidbody2D>(type);
    o.AddComponent<CircleCollider2D>(radius);
    return o;
  }
  // A collider without a body of its own: static, following its transform.
  SceneObject& StaticCircle(const std::string& label, const std::string& tag, Vec2 position,
                            float radius = 0.5f, bool trigger = false) {
    SceneObject& o = Make(label, tag, position);
    o.AddComponent<CircleCollider2D>(radius).SetIsTrigger(trigger);
    return o;
  }
  void Steps(int n) { world.RunFrames(n, kStep); }
  size_t Count(const std::string& fragment) const { return Only(journal, fragment).size(); }

  Journal journal;  // outlives the world, whose teardown still writes to it
  VirtualClock clock;
  World world{clock};
  PhysicsWorld2D physics{world};
};

}  // namespace engine::test_support
