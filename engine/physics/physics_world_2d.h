// The 2D physics world of one engine World: a Box2D world holding the bodies of every loaded scene
// (the active one and the objects kept across scenes), stepped by the World's fixed physics step.
//
// Make one right after the World and let it go before the World (declare it after the World):
//   World world{clock};
//   PhysicsWorld2D physics{world};
// It installs itself as the World's physics stepper and takes over any Rigidbody2D and Collider2D
// that already exist. Components made while no physics world exists stay out of the simulation.
//
// Each physics step (World::Frame, after every component's EveryPhysicsStep):
//   1. sync: bodies and colliders follow their components and objects: switched off or inactive
//      ones leave the simulation, new or switched-on ones join, changed shapes or scales are
//      rebuilt, and every object moved by code since the last step (teleported, re-placed from a
//      pool) is moved there in the simulation; static and kinematic bodies follow their transforms
//   2. Box2D steps by the fixed step, then by zero, which only tests again which shapes touch, so
//      that contacts are those of the new positions rather than one step late
//   3. dynamic and kinematic bodies write their positions and rotations back into their transforms,
//      parents before children
//   4. the contacts and trigger entries that began during the step are delivered to both sides
//
// Delivery rules:
//   - A pair of colliders reports once when it begins to touch (a capsule's several parts count as
//     one collider). If either collider is a trigger, both sides get OnTriggerEnter; otherwise both
//     get OnContact. Contact::other is the other collider's object, ownCollider / otherCollider the
//     two colliders; point and normal (towards the other side) come from the contact, and a
//     trigger entry's point is the other object's position.
//   - Each side's components get the call on the collider's object, and also on its Rigidbody2D's
//     object when the collider sits on a child of it.
//   - Just before each call both colliders must still be in the simulation, enabled and on active
//     objects for which no Destroy was called. A handler that destroys, deactivates or switches off
//     the other side (or itself) therefore cancels every later call of that pair, including the
//     other side's own. Within a pair, the order of the two sides is not defined.
//   - Which pairs touch follows Box2D: two colliders on the same body never; otherwise at least one
//     body must move dynamically. A kinematic Rigidbody2D with useFullKinematicContacts is put into
//     Box2D as a dynamic body without gravity whose fixtures are all sensors, and its velocity is
//     left alone: it moves exactly as a kinematic body would and now meets static and kinematic
//     colliders too; in exchange it no longer pushes dynamic bodies (they pass through it and both
//     get OnContact).
//
// Units are scene units. Box2D moves a body at most 2 units per step (100 units per second at the
// 0.02 s step). Sleeping is off by default so that bodies standing still keep meeting things that
// are moved onto them.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

class b2World;
class b2Body;

namespace engine {

class World;
class Collider2D;
class Rigidbody2D;
class ContactCollector;

class PhysicsWorld2D {
 public:
  explicit PhysicsWorld2D(World& world, Vec2 gravity = {0, 0});
  ~PhysicsWorld2D();
  PhysicsWorld2D(const PhysicsWorld2D&) = delete;
  PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

  // The physics world of `world`, or nullptr when none was made.
  static PhysicsWorld2D* Find(const World& world);

  World& GetWorld() const { return world_; }
  Vec2 Gravity() const;
  void SetGravity(Vec2 gravity);
  void SetAllowSleeping(bool allow);
  int velocityIterations = 8;
  int positionIterations = 3;

  // One physics step: what the World calls at every fixed step. Public for benchmarks.
  void Step(float stepSeconds);

  // What the last step did.
  struct StepStats {
    int pairsBegun = 0;          // collider pairs that began touching
    int contactCalls = 0;        // OnContact deliveries (per receiving object)
    int triggerCalls = 0;        // OnTriggerEnter deliveries (per receiving object)
    int bodiesInSimulation = 0;  // Box2D bodies, enabled or not
  };
  const StepStats& LastStep() const { return stats_; }

  // Queries see the simulation as the last step left it, plus colliders switched on, off or
  // changed since (objects moved by code since then are moved at the next step).
  // The colliders whose shapes overlap the circle, each once, appended to `out`.
  void OverlapCircle(Vec2 center, float radius, std::vector<Collider2D*>& out,
                     bool includeTriggers = true) const;
  // The first collider along the ray from `origin` in `direction` within `distance`.
  struct RaycastHit {
    Collider2D* collider = nullptr;
    Vec2 point{};
    Vec2 normal{};
    float distance = 0;
  };
  bool Raycast(Vec2 origin, Vec2 direction, float distance, RaycastHit& hit,
               bool includeTriggers = false) const;

  b2World& Box2D() { return *b2world_; }

 private:
  friend class Rigidbody2D;
  friend class Collider2D;
  friend class ContactCollector;

  // Components register on creation and leave on destruction.
  void Add(Rigidbody2D& body);
  void Remove(Rigidbody2D& body);
  void Add(Collider2D& collider);
  void Remove(Collider2D& collider);

  // Makes the simulation match the component (safe to call any time outside a step).
  void SyncBody(Rigidbody2D& body);
  void SyncCollider(Collider2D& collider);
  void ApplyBodySettings(Rigidbody2D& body);
  void CreateBody(Rigidbody2D& body);
  void ResolveAttachment(Collider2D& collider);
  void RemoveFixtures(Collider2D& collider);
  void BuildFixtures(Collider2D& collider, b2Body& body, Vec2 scale, Vec2 offset, float angle, bool sensor);
  void PlaceHostBody(Collider2D& collider);
  void SortBodiesByDepth();
  void WriteBack(float stepSeconds);
  void Deliver();

  World& world_;
  std::unique_ptr<ContactCollector> collector_;  // outlives the Box2D world, which calls it
  std::unique_ptr<b2World> b2world_;
  std::vector<Rigidbody2D*> bodies_;
  std::vector<Collider2D*> colliders_;
  uint64_t orderVersion_ = 0;
  bool inStep_ = false;
  StepStats stats_{};
};

}  // namespace engine
