#include "engine/physics/physics_world_2d.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/contact_collector.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {
namespace {

// [SECTION] Small helpers

std::vector<PhysicsWorld2D*>& LiveWorlds() {
  // Lets Find get from a World to its physics world without the World knowing about it;
  // constructors add to the list and destructors take themselves out.
  static std::vector<PhysicsWorld2D*> worlds;
  return worlds;
}

constexpr float kMinShapeSize = 0.001f;      // Box2D needs shapes with some area
constexpr float kPositionTolerance = 1e-5f;  // a transform moved by less counts as unmoved
constexpr float kAngleToleranceDeg = 1e-3f;

b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 FromB2(b2Vec2 v) {
  return {v.x, v.y};
}
Vec2 Rotate(Vec2 v, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
bool Moved(Vec2 a, Vec2 b) {
  return std::fabs(a.x - b.x) > kPositionTolerance || std::fabs(a.y - b.y) > kPositionTolerance;
}
// The shortest signed turn from b to a, so that angles either side of a full turn count as close:
// 350 and 10 differ by 340, which becomes -20.
float AngleDifferenceDeg(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}
bool Turned(float a, float b) {
  return std::fabs(AngleDifferenceDeg(a, b)) > kAngleToleranceDeg;
}

b2BodyType Box2DType(const Rigidbody2D& body) {
  switch (body.BodyType()) {
    case RigidbodyType2D::Dynamic:
      return b2_dynamicBody;
    case RigidbodyType2D::Kinematic:
      // See the header: a dynamic body whose fixtures are sensors moves as a kinematic one but
      // meets static and kinematic colliders too.
      return body.IsFullKinematic() ? b2_dynamicBody : b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
  }
  return b2_dynamicBody;
}

// An object waiting for destruction counts as gone already, so it leaves the simulation before it
// is deleted.
bool WantsSimulation(const Component& c) {
  return c.IsActiveAndEnabled() && !c.Object().IsPendingDestroy();
}

// Takes null, which is what a Ref gives once its collider no longer exists.
bool StillTouchable(const Collider2D* c) {
  return c && c->IsInSimulation() && WantsSimulation(*c);
}

}  // namespace

// [SECTION] Life

PhysicsWorld2D::PhysicsWorld2D(World& world, Vec2 gravity)
    : world_(world),
      collector_(std::make_unique<ContactCollector>()),
      b2world_(std::make_unique<b2World>(ToB2(gravity))) {
  b2world_->SetContactListener(collector_.get());
  b2world_->SetAllowSleeping(false);
  collector_->begun.reserve(256);
  bodies_.reserve(256);
  colliders_.reserve(512);
  // Asked before this world joins the list, or it would find itself.
  if (Find(world)) log::Warning("a second physics world for the same World replaces the first");
  LiveWorlds().push_back(this);
  world_.SetPhysicsStepper([this](float stepSeconds) { Step(stepSeconds); });

  // Take over what exists already: bodies first, so colliders find them.
  std::vector<Component*> existing = world_.ComponentsInOrder();
  for (Component* c : existing) {
    if (auto* body = dynamic_cast<Rigidbody2D*>(c)) Add(*body);
  }
  for (Component* c : existing) {
    if (auto* collider = dynamic_cast<Collider2D*>(c)) {
      Add(*collider);
      // Add only registers a collider; this builds its fixtures now, so queries see the existing
      // scene before the first step.
      SyncCollider(*collider);
    }
  }
}

PhysicsWorld2D::~PhysicsWorld2D() {
  // The stepper holds a pointer to this object, so it goes first.
  world_.SetPhysicsStepper(nullptr);
  // The Box2D world frees every body and fixture with itself; the components just forget them.
  for (Rigidbody2D* body : bodies_) {
    body->physics_ = nullptr;
    body->body_ = nullptr;
  }
  for (Collider2D* collider : colliders_) {
    collider->physics_ = nullptr;
    collider->body_ = nullptr;
    collider->hostBody_ = nullptr;
    collider->fixtureCount_ = 0;
    collider->fixtures_ = {};
  }
  std::erase(LiveWorlds(), this);
  b2world_.reset();
}

PhysicsWorld2D* PhysicsWorld2D::Find(const World& world) {
  auto& worlds = LiveWorlds();
  // Newest first, which is how a second physics world takes the place of the first.
  for (auto it = worlds.rbegin(); it != worlds.rend(); ++it) {
    if (&(*it)->world_ == &world) return *it;
  }
  return nullptr;
}

Vec2 PhysicsWorld2D::Gravity() const {
  return FromB2(b2world_->GetGravity());
}

void PhysicsWorld2D::SetGravity(Vec2 gravity) {
  b2world_->SetGravity(ToB2(gravity));
}

void PhysicsWorld2D::SetAllowSleeping(bool allow) {
  b2world_->SetAllowSleeping(allow);
}

// [SECTION] Bodies

void PhysicsWorld2D::Add(Rigidbody2D& body) {
  if (body.physics_ == this) return;
  body.physics_ = this;
  bodies_.push_back(&body);
  // Drops the remembered order, since the new body was appended without regard to its depth.
  orderVersion_ = 0;
  CreateBody(body);
  SyncBody(body);
}

void PhysicsWorld2D::CreateBody(Rigidbody2D& body) {
  const Transform& t = body.transform();
  b2BodyDef def;
  def.type = Box2DType(body);
  def.position = ToB2(t.Position().xy());
  def.angle = t.EulerZ() * kDegToRad;
  def.linearVelocity = ToB2(body.velocity_);
  def.angularVelocity = body.angularVelocity_ * kDegToRad;
  def.fixedRotation = body.fixedRotation_;
  // Box2D sees a full kinematic body as dynamic and would let it fall, so its gravity is zeroed
  // here and in ApplyBodySettings.
  def.gravityScale = body.IsFullKinematic() ? 0.0f : body.gravityScale_;
  def.enabled = false;  // SyncBody switches it on when the component is active
  def.userData.pointer = reinterpret_cast<uintptr_t>(&body);
  body.body_ = b2world_->CreateBody(&def);
  body.syncedPosition_ = t.Position().xy();
  body.syncedAngle_ = t.EulerZ();
}

void PhysicsWorld2D::Remove(Rigidbody2D& body) {
  if (body.physics_ != this) return;
  // Colliders riding on this body lose their fixtures; the next sync finds them a new home.
  for (Collider2D* collider : colliders_) {
    // Matches colliders with fixtures on this body and also those merely attached to it, such as
    // inactive ones. Their fixtures must go before DestroyBody, which frees whatever is left on
    // the body and would leave fixtures_ dangling.
    if ((body.body_ && collider->body_ == body.body_) || collider->attached_ == &body) {
      RemoveFixtures(*collider);
      collider->attached_ = nullptr;
      // Makes the next sync search the hierarchy again instead of trusting the cached answer.
      collider->attachedForVersion_ = 0;
    }
  }
  if (body.body_) b2world_->DestroyBody(body.body_);
  body.body_ = nullptr;
  body.physics_ = nullptr;
  std::erase(bodies_, &body);
}

// Brings the Box2D body to the component's state and pose, creating it if needed. The transform
// wins only when it differs from the pose last exchanged; otherwise Box2D keeps its own position
// and no teleport happens.
void PhysicsWorld2D::SyncBody(Rigidbody2D& body) {
  if (!body.body_) CreateBody(body);
  b2Body& b = *body.body_;
  if (!body.simulated_ || !WantsSimulation(body)) {
    // A disabled body keeps its fixtures but drops its contacts, so switching it back on needs no
    // rebuild.
    if (b.IsEnabled()) b.SetEnabled(false);
    return;
  }
  const Transform& t = body.transform();
  Vec2 position = t.Position().xy();
  float angle = t.EulerZ();
  if (!b.IsEnabled() || Moved(position, body.syncedPosition_) || Turned(angle, body.syncedAngle_)) {
    // Joining again, or moved by code since the last step: teleport there.
    b.SetTransform(ToB2(position), angle * kDegToRad);
    body.syncedPosition_ = position;
    body.syncedAngle_ = angle;
  }
  // Comes after SetTransform, so the fixtures enter collision detection at the new place and not
  // at the old one.
  if (!b.IsEnabled()) b.SetEnabled(true);
}

void PhysicsWorld2D::ApplyBodySettings(Rigidbody2D& body) {
  if (!body.body_) return;
  b2Body& b = *body.body_;
  // SetType discards the body's contacts even where the new type would behave alike, so it is
  // called for real changes only.
  if (b.GetType() != Box2DType(body)) b.SetType(Box2DType(body));
  b.SetGravityScale(body.IsFullKinematic() ? 0.0f : body.gravityScale_);
  if (b.IsFixedRotation() != body.fixedRotation_) b.SetFixedRotation(body.fixedRotation_);
  SyncBody(body);
  // Full kinematic contacts turn the body's fixtures into sensors and back.
  for (Collider2D* collider : colliders_) {
    if (collider->body_ == body.body_) SyncCollider(*collider);
  }
}

// Depth is the number of ancestors: 0 for a root object, 2 for a grandchild. Bodies of equal depth
// may come in any order, as neither can be the other's parent.
void PhysicsWorld2D::SortBodiesByDepth() {
  for (Rigidbody2D* body : bodies_) {
    int depth = 0;
    for (const SceneObject* o = body->Object().Parent(); o; o = o->Parent())
      ++depth;
    body->depth_ = depth;
  }
  std::sort(bodies_.begin(), bodies_.end(),
            [](const Rigidbody2D* a, const Rigidbody2D* b) { return a->depth_ < b->depth_; });
  orderVersion_ = world_.StructureVersion();
}

// [SECTION] Colliders

void PhysicsWorld2D::Add(Collider2D& collider) {
  if (collider.physics_ == this) return;
  collider.physics_ = this;
  colliders_.push_back(&collider);
}

// Fixtures go before the host body that holds them. The check on physics_ makes a second call
// harmless.
void PhysicsWorld2D::Remove(Collider2D& collider) {
  if (collider.physics_ != this) return;
  RemoveFixtures(collider);
  if (collider.hostBody_) b2world_->DestroyBody(collider.hostBody_);
  collider.hostBody_ = nullptr;
  collider.physics_ = nullptr;
  collider.attached_ = nullptr;
  std::erase(colliders_, &collider);
}

// The version is stored even when no rigidbody is found, so a static collider does not walk up the
// hierarchy again until the structure changes.
void PhysicsWorld2D::ResolveAttachment(Collider2D& collider) {
  collider.attached_ = collider.Object().GetComponentInParent<Rigidbody2D>();
  collider.attachedForVersion_ = world_.StructureVersion();
}

void PhysicsWorld2D::RemoveFixtures(Collider2D& collider) {
  // The fixtures belong to body_, which must still exist here; callers therefore destroy a body
  // only after this.
  if (collider.body_) {
    for (int i = 0; i < collider.fixtureCount_; ++i)
      collider.body_->DestroyFixture(collider.fixtures_[static_cast<size_t>(i)]);
  }
  collider.fixtures_ = {};
  collider.fixtureCount_ = 0;
  collider.body_ = nullptr;
}

// Makes the static body on first use and later moves it to follow the transform, as no rigidbody
// does so.
void PhysicsWorld2D::PlaceHostBody(Collider2D& collider) {
  const Transform& t = collider.transform();
  Vec2 position = t.Position().xy();
  float angle = t.EulerZ();
  if (!collider.hostBody_) {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = ToB2(position);
    def.angle = angle * kDegToRad;
    collider.hostBody_ = b2world_->CreateBody(&def);
  } else if (Moved(position, collider.hostPosition_) || Turned(angle, collider.hostAngle_)) {
    collider.hostBody_->SetTransform(ToB2(position), angle * kDegToRad);
  }
  collider.hostPosition_ = position;
  collider.hostAngle_ = angle;
}

// Decides whether the collider takes part, which body carries it and whether its fixtures are
// still right, then changes just what differs. Calling it again with nothing changed leaves the
// fixtures and their contacts alone.
void PhysicsWorld2D::SyncCollider(Collider2D& collider) {
  if (!WantsSimulation(collider)) {
    RemoveFixtures(collider);
    if (collider.hostBody_) b2world_->DestroyBody(collider.hostBody_);
    collider.hostBody_ = nullptr;
    return;
  }
  if (collider.attachedForVersion_ != world_.StructureVersion()) ResolveAttachment(collider);

  Rigidbody2D* rigidbody = collider.attached_.Get();
  b2Body* body = nullptr;
  Vec2 offset{};
  float angle = 0;
  if (rigidbody) {
    if (rigidbody->physics_ != this) Add(*rigidbody);  // its own OnCreate has not run yet
    // The collider was static by itself until now, so its fixtures sit on the host body and leave
    // with it.
    if (collider.hostBody_) {
      RemoveFixtures(collider);
      b2world_->DestroyBody(collider.hostBody_);
      collider.hostBody_ = nullptr;
    }
    body = rigidbody->body_;
    if (&rigidbody->Object() != &collider.Object()) {
      // On a child of the body's object: the shapes sit where the child is, in the body's frame.
      const Transform& bt = rigidbody->transform();
      const Transform& ct = collider.transform();
      float bodyAngle = bt.EulerZ() * kDegToRad;
      // Turning back by the body's angle gives its local frame. With the body at (2, 0) turned 90
      // degrees and the child at (2, 1), the difference (0, 1) becomes (1, 0).
      offset = Rotate(ct.Position().xy() - bt.Position().xy(), -bodyAngle);
      angle = AngleDifferenceDeg(ct.EulerZ(), bt.EulerZ()) * kDegToRad;
    }
  } else {
    // Its rigidbody is gone from the hierarchy but the fixtures still hang on that body.
    if (collider.body_ && collider.body_ != collider.hostBody_) RemoveFixtures(collider);
    PlaceHostBody(collider);
    body = collider.hostBody_;
  }

  Vec2 scale = collider.transform().LossyScale().xy();
  bool sensor = collider.isTrigger_ || (rigidbody && rigidbody->IsFullKinematic());
  // Rebuilding ends current contacts, and they would begin anew and be reported again, so it needs
  // a real change. A sensor change is left out because it can be switched in place below.
  bool rebuild = collider.fixtureCount_ == 0 || collider.shapeDirty_ || collider.body_ != body ||
                 Moved(scale, collider.builtScale_) || Moved(offset, collider.builtOffset_) ||
                 std::fabs(angle - collider.builtAngle_) > kAngleToleranceDeg * kDegToRad;
  if (rebuild) {
    RemoveFixtures(collider);
    BuildFixtures(collider, *body, scale, offset, angle, sensor);
  } else if (sensor != collider.builtSensor_) {
    for (int i = 0; i < collider.fixtureCount_; ++i)
      collider.fixtures_[static_cast<size_t>(i)]->SetSensor(sensor);
    collider.builtSensor_ = sensor;
  }
}

void PhysicsWorld2D::BuildFixtures(Collider2D& collider, b2Body& body, Vec2 scale, Vec2 offset, float angle,
                                   bool sensor) {
  // A collider may give at most three shapes, the capacity of fixtures_.
  ShapeList2D shapes;
  collider.BuildShapes(scale, shapes);
  b2FixtureDef def;
  def.density = 1;
  def.friction = 0.4f;
  def.restitution = 0;
  def.isSensor = sensor;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&collider);
  int count = 0;
  for (int i = 0; i < shapes.count; ++i) {
    const Shape2D& shape = shapes.shapes[static_cast<size_t>(i)];
    // The shape turns about the collider's origin before it is shifted: centre (0.5, 0) with a
    // quarter turn and offset (1, 0) lands at (1, 0.5).
    b2Vec2 center = ToB2(offset + Rotate(shape.center, angle));
    b2Fixture* fixture = nullptr;
    if (shape.kind == Shape2D::Kind::Circle) {
      b2CircleShape circle;
      circle.m_p = center;
      circle.m_radius = std::max(shape.radius, kMinShapeSize);
      // CreateFixture copies the shape, so a local that dies at the end of the block will do.
      def.shape = &circle;
      fixture = body.CreateFixture(&def);
    } else {
      b2PolygonShape box;
      box.SetAsBox(std::max(shape.halfSize.x, kMinShapeSize), std::max(shape.halfSize.y, kMinShapeSize),
                   center, angle);
      def.shape = &box;
      fixture = body.CreateFixture(&def);
    }
    collider.fixtures_[static_cast<size_t>(count++)] = fixture;
  }
  collider.fixtureCount_ = count;
  collider.body_ = &body;
  collider.shapeDirty_ = false;
  collider.builtSensor_ = sensor;
  // The values SyncCollider compares against next time; they must be those the fixtures were built
  // with.
  collider.builtScale_ = scale;
  collider.builtOffset_ = offset;
  collider.builtAngle_ = angle;
}

// [SECTION] The step

void PhysicsWorld2D::Step(float stepSeconds) {
  // inStep_ stays set while handlers run, so a handler that steps the physics gets no nested step.
  if (inStep_ || stepSeconds <= 0) return;
  inStep_ = true;
  stats_ = {};

  // 1. Sync. Parents before children, so a child body's teleport is measured after its parent's.
  if (orderVersion_ != world_.StructureVersion()) SortBodiesByDepth();
  for (size_t i = 0; i < bodies_.size(); ++i)
    SyncBody(*bodies_[i]);
  // This may add a rigidbody that has not registered yet; Add creates and syncs its body at once,
  // so it joins this same step.
  for (size_t i = 0; i < colliders_.size(); ++i)
    SyncCollider(*colliders_[i]);
  for (Rigidbody2D* body : bodies_) {
    b2Body* b = body->body_;
    if (!b || !b->IsEnabled()) {
      // A target set while the body is out of the simulation is dropped, not saved for its return.
      body->hasMoveTarget_ = false;
      continue;
    }
    // Taken after the sync, so that WriteBack sees only the turning done by the step and not a
    // teleport.
    body->angleBeforeStep_ = b->GetAngle();
    if (body->hasMoveTarget_) {
      // Reach the target in exactly this step, then give the body its own velocity back. Box2D
      // moves nothing further than b2_maxTranslation in one step: longer moves are teleports.
      Vec2 move = body->moveTarget_ - FromB2(b->GetPosition());
      if (move.Length() >= 0.99f * b2_maxTranslation) {
        b->SetTransform(ToB2(body->moveTarget_), b->GetAngle());
        body->hasMoveTarget_ = false;
        continue;
      }
      body->velocityBeforeMove_ = FromB2(b->GetLinearVelocity());
      // A move of 0.5 in a step of 0.02 s needs a velocity of 25.
      b->SetLinearVelocity(ToB2(move / stepSeconds));
    }
  }

  // 2. Box2D.
  collector_->begun.clear();
  collector_->recording = true;
  b2world_->Step(stepSeconds, velocityIterations, positionIterations);
  // Box2D tests which shapes touch at the start of a step, before it moves them. A step of zero
  // length runs that test once more on the new positions, so the contacts delivered now are those
  // of the positions just written back (otherwise they would come one step late).
  b2world_->Step(0, velocityIterations, positionIterations);
  collector_->recording = false;

  // 3 and 4.
  WriteBack(stepSeconds);
  Deliver();
  stats_.bodiesInSimulation = b2world_->GetBodyCount();
  inStep_ = false;
}

void PhysicsWorld2D::WriteBack(float /*stepSeconds*/) {
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody2D& body = *bodies_[i];
    b2Body* b = body.body_;
    if (!b || !b->IsEnabled()) continue;
    if (body.hasMoveTarget_) {
      b->SetLinearVelocity(ToB2(body.velocityBeforeMove_));
      body.hasMoveTarget_ = false;
    }
    if (b->GetType() == b2_staticBody) continue;
    Transform& t = body.transform();
    b2Vec2 p = b->GetPosition();
    t.SetPosition({p.x, p.y, t.Position().z});
    if (std::fabs(b->GetAngle() - body.angleBeforeStep_) > 1e-7f) {
      // The body turns in the plane; an object turned round to face away stays turned round.
      const Quat turn = Quat::FromZ(b->GetAngle() * kRadToDeg);
      t.SetRotation(t.Rotation().MirrorsX() ? Quat::AxisAngle({0, 1, 0}, 180) * turn : turn);
    }
    body.syncedPosition_ = t.Position().xy();
    body.syncedAngle_ = t.EulerZ();
  }
}

void PhysicsWorld2D::Deliver() {
  auto& begun = collector_->begun;
  // Box2D reports a step's new pairs in an order that follows its internal ids, which depend on
  // everything the world held before (earlier scenes included), and it may name either side
  // first. Handlers can depend on the order (a smashed enemy is gone for the next pair), so pairs
  // are heard in the order their objects were made, older side first: the same for the same
  // scene, whatever came before it.
  auto serial = [](const Ref<Collider2D>& c) -> uint64_t {
    const Collider2D* collider = c.Get();
    return collider ? collider->Object().Serial() : 0;
  };
  for (BegunPair& pair : begun) {
    if (serial(pair.a) > serial(pair.b)) {
      std::swap(pair.a, pair.b);
      pair.normal = -pair.normal;
    }
  }
  std::sort(begun.begin(), begun.end(), [&](const BegunPair& x, const BegunPair& y) {
    const uint64_t xa = serial(x.a), ya = serial(y.a);
    if (xa != ya) return xa < ya;
    return serial(x.b) < serial(y.b);
  });
  stats_.pairsBegun = static_cast<int>(begun.size());
  auto send = [this](SceneObject& target, const Contact& contact, bool trigger) {
    if (trigger) {
      target.SendTriggerEnter(contact);
      ++stats_.triggerCalls;
    } else {
      target.SendContact(contact);
      ++stats_.contactCalls;
    }
  };
  // One side of a pair: `own` hears about `other`. Checked again before every call, since any
  // handler may destroy, deactivate or switch off either side.
  auto deliverSide = [&](const Ref<Collider2D>& ownRef, const Ref<Collider2D>& otherRef,
                         const BegunPair& pair, bool flipped) {
    Collider2D* own = ownRef.Get();
    Collider2D* other = otherRef.Get();
    if (!StillTouchable(own) || !StillTouchable(other)) return;
    Contact contact;
    contact.other = &other->Object();
    contact.otherCollider = other;
    contact.ownCollider = own;
    contact.point = pair.trigger ? other->transform().Position().xy() : pair.point;
    contact.normal = pair.trigger ? Vec2{} : (flipped ? -pair.normal : pair.normal);
    SceneObject& target = own->Object();
    send(target, contact, pair.trigger);
    Rigidbody2D* rigidbody = own->AttachedRigidbody();
    if (!rigidbody || &rigidbody->Object() == &target) return;
    if (!StillTouchable(ownRef.Get()) || !StillTouchable(otherRef.Get()) || !WantsSimulation(*rigidbody))
      return;
    send(rigidbody->Object(), contact, pair.trigger);
  };
  for (size_t i = 0; i < begun.size(); ++i) {
    const BegunPair& pair = begun[i];
    deliverSide(pair.a, pair.b, pair, false);
    deliverSide(pair.b, pair.a, pair, true);
  }
  begun.clear();
}

// [SECTION] Queries

namespace {

// Box2D offers each fixture whose bounding box meets the query box; this does the exact circle
// test. Every path returns true, since false would end the query early.
class CircleQuery final : public b2QueryCallback {
 public:
  CircleQuery(Vec2 center, float radius, std::vector<Collider2D*>& out, bool includeTriggers)
      : out_(out), includeTriggers_(includeTriggers) {
    // The circle stays at its own origin and the transform carries it to the centre.
    circle_.m_p.SetZero();
    circle_.m_radius = radius;
    transform_.Set(ToB2(center), 0);
  }
  bool ReportFixture(b2Fixture* fixture) override {
    Collider2D* collider = ColliderOf(fixture);
    if (!collider || !fixture->GetBody()->IsEnabled()) return true;
    if (!includeTriggers_ && collider->IsTrigger()) return true;
    // A capsule has up to three fixtures but is listed once. Colliders the caller already had in
    // the list are not repeated either.
    if (std::find(out_.begin(), out_.end(), collider) != out_.end()) return true;
    const b2Shape* shape = fixture->GetShape();
    for (int32 child = 0; child < shape->GetChildCount(); ++child) {
      if (b2TestOverlap(&circle_, 0, shape, child, transform_, fixture->GetBody()->GetTransform())) {
        out_.push_back(collider);
        break;
      }
    }
    return true;
  }

 private:
  std::vector<Collider2D*>& out_;
  bool includeTriggers_;
  b2CircleShape circle_;
  b2Transform transform_;
};

// Keeps the nearest hit without comparing distances: returning the fraction cuts the ray there, so
// a later report can only be nearer and may overwrite the last.
class ClosestRay final : public b2RayCastCallback {
 public:
  explicit ClosestRay(bool includeTriggers) : includeTriggers_(includeTriggers) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    Collider2D* collider = ColliderOf(fixture);
    if (!collider || (!includeTriggers_ && collider->IsTrigger())) return -1;  // ignore, go on
    hit = collider;
    hitPoint = point;
    hitNormal = normal;
    hitFraction = fraction;
    return fraction;  // only closer ones from now on
  }
  Collider2D* hit = nullptr;
  b2Vec2 hitPoint{0, 0};
  b2Vec2 hitNormal{0, 0};
  float hitFraction = 1;

 private:
  bool includeTriggers_;
};

}  // namespace

// The direction may have any length but zero. For (3, 4) and distance 10 the factor is 2 and the
// ray ends at origin + (6, 8); a hit at fraction 0.25 is 2.5 away. `hit` is left as it was when
// nothing is found.
bool PhysicsWorld2D::Raycast(Vec2 origin, Vec2 direction, float distance, RaycastHit& hit,
                             bool includeTriggers) const {
  float length = direction.Length();
  if (length <= 0 || distance <= 0) return false;
  Vec2 end = origin + direction * (distance / length);
  ClosestRay ray(includeTriggers);
  b2world_->RayCast(&ray, ToB2(origin), ToB2(end));
  if (!ray.hit) return false;
  hit.collider = ray.hit;
  hit.point = FromB2(ray.hitPoint);
  hit.normal = FromB2(ray.hitNormal);
  hit.distance = ray.hitFraction * distance;
  return true;
}

void PhysicsWorld2D::OverlapCircle(Vec2 center, float radius, std::vector<Collider2D*>& out,
                                   bool includeTriggers) const {
  // Adds to `out` without clearing it. The box around the circle only picks candidates, so a shape
  // in its corner can still fail the exact test.
  CircleQuery query(center, radius, out, includeTriggers);
  b2AABB box;
  box.lowerBound = ToB2(center - Vec2{radius, radius});
  box.upperBound = ToB2(center + Vec2{radius, radius});
  b2world_->QueryAABB(&query, box);
}

}  // namespace engine
