/*
 * Stores the motion and settings asked of a body and forwards them to its Box2D body when there is
 * one. `physics_` and `body_` can each be null, so the velocity and setting calls store their
 * value first and forward it second, which keeps values set early. Velocity and mass come from the
 * Box2D body whenever it exists, but position and rotation only while it is also enabled;
 * otherwise the transform answers.
 */
#include "engine/physics/rigidbody_2d.h"

#include <box2d/box2d.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world_2d.h"

namespace engine {

Rigidbody2D::~Rigidbody2D() {
  if (physics_) physics_->Remove(*this);
}

void Rigidbody2D::OnCreate() {
  // Already taken in by a physics world, so there is nothing left to join.
  if (physics_) return;
  if (PhysicsWorld2D* physics = PhysicsWorld2D::Find(GetWorld())) physics->Add(*this);
}

void Rigidbody2D::OnActivate() {
  if (physics_) physics_->SyncBody(*this);
}

void Rigidbody2D::OnDeactivate() {
  if (physics_) physics_->SyncBody(*this);
}

void Rigidbody2D::OnDestroy() {
  if (physics_) physics_->Remove(*this);
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  if (type_ == type) return;
  type_ = type;
  if (physics_) physics_->ApplyBodySettings(*this);
}

Vec2 Rigidbody2D::Velocity() const {
  // Without a Box2D body the stored velocity answers, except that a static body reports zero
  // whatever was set.
  if (!body_) return type_ == RigidbodyType2D::Static ? Vec2{} : velocity_;
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  velocity_ = velocity;
  if (body_) body_->SetLinearVelocity({velocity.x, velocity.y});
}

float Rigidbody2D::AngularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

// Box2D works in radians: 180 degrees per second goes in as about 3.14 and is read back as 180.
void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (physics_) physics_->ApplyBodySettings(*this);
}

void Rigidbody2D::SetFixedRotation(bool fixed) {
  fixedRotation_ = fixed;
  if (physics_) physics_->ApplyBodySettings(*this);
}

void Rigidbody2D::SetSimulated(bool simulated) {
  if (simulated_ == simulated) return;
  simulated_ = simulated;
  if (physics_) physics_->SyncBody(*this);
}

void Rigidbody2D::SetUseFullKinematicContacts(bool on) {
  if (fullKinematicContacts_ == on) return;
  fullKinematicContacts_ = on;
  if (physics_) physics_->ApplyBodySettings(*this);
}

Vec2 Rigidbody2D::Position() const {
  if (IsInSimulation()) return {body_->GetPosition().x, body_->GetPosition().y};
  return transform().Position().xy();
}

float Rigidbody2D::Rotation() const {
  if (IsInSimulation()) return body_->GetAngle() * kRadToDeg;
  return transform().EulerZ();
}

void Rigidbody2D::SetPosition(Vec2 position) {
  Transform& t = transform();
  t.SetPosition({position.x, position.y, t.Position().z});
  // A teleport drops a pending MovePosition, whose target would otherwise stay set for the next
  // step.
  hasMoveTarget_ = false;
  if (!body_) return;
  body_->SetTransform({position.x, position.y}, body_->GetAngle());
  // Records that body and transform agree here, so this teleport does not look like a transform
  // moved separately by code.
  syncedPosition_ = t.Position().xy();
}

void Rigidbody2D::MovePosition(Vec2 position) {
  if (!IsInSimulation()) {
    SetPosition(position);
    return;
  }
  hasMoveTarget_ = true;
  moveTarget_ = position;
}

float Rigidbody2D::Mass() const {
  return body_ ? body_->GetMass() : 0.0f;
}

bool Rigidbody2D::IsInSimulation() const {
  return body_ && body_->IsEnabled();
}

}  // namespace engine
