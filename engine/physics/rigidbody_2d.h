// A 2D physics body for its scene object. Colliders on the object and on its children (down to the
// next Rigidbody2D) move with it. The game usually sets the velocity every physics step.
//
//   Dynamic    moved by its velocity, gravity (times gravityScale) and contacts
//   Kinematic  moved only by its velocity or MovePosition; pushes dynamic bodies, is never pushed.
//              Reports contacts with dynamic bodies only, unless useFullKinematicContacts is on:
//              then it reports contacts with every collider (static and kinematic ones too), but
//              it no longer pushes anything (see PhysicsWorld2D for how).
//   Static     never moves by itself; follows its transform
//
// Values set before the body joins the simulation (no physics world yet, object inactive) are
// kept and applied when it does. Angles are in degrees, as on transforms.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;

namespace engine {

class PhysicsWorld2D;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

class Rigidbody2D : public Component {
 public:
  Rigidbody2D() = default;
  explicit Rigidbody2D(RigidbodyType2D type) : type_(type) {}
  ~Rigidbody2D() override;

  RigidbodyType2D BodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D type);

  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocity);
  float AngularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);

  float GravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  bool FixedRotation() const { return fixedRotation_; }
  void SetFixedRotation(bool fixed);
  // A body that is not simulated keeps its colliders but takes part in nothing.
  bool Simulated() const { return simulated_; }
  void SetSimulated(bool simulated);
  bool UseFullKinematicContacts() const { return fullKinematicContacts_; }
  void SetUseFullKinematicContacts(bool on);
  // True when this is a kinematic body that reports contacts with everything.
  bool IsFullKinematic() const { return type_ == RigidbodyType2D::Kinematic && fullKinematicContacts_; }

  // The body's world position and angle (the transform's while it is not in the simulation).
  Vec2 Position() const;
  float Rotation() const;
  // Teleports body and transform at once.
  void SetPosition(Vec2 position);
  // Moves the body to `position` during the next physics step, meeting contacts on the way (a
  // move of 2 units or more is a teleport at the start of the step).
  void MovePosition(Vec2 position);

  float Mass() const;
  // True while the body is in the simulation (physics world present, object active, simulated).
  bool IsInSimulation() const;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld2D;

  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  Vec2 velocity_{};
  float angularVelocity_ = 0;
  float gravityScale_ = 1;
  bool fixedRotation_ = false;
  bool simulated_ = true;
  bool fullKinematicContacts_ = false;

  // Owned by the physics world.
  PhysicsWorld2D* physics_ = nullptr;
  b2Body* body_ = nullptr;
  Vec2 syncedPosition_{};  // the transform's world position when body and transform last agreed
  float syncedAngle_ = 0;  // and its rotation about z, degrees
  float angleBeforeStep_ = 0;
  bool hasMoveTarget_ = false;
  Vec2 moveTarget_{};
  Vec2 velocityBeforeMove_{};
  int depth_ = 0;  // parents above it; parents write their transforms back first
};

}  // namespace engine
