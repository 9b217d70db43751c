/*
 * Forwards a collider's life and its setting changes to the physics world, which makes and frees
 * the fixtures. A null physics_ means the collider is not registered, and changes then stay in its
 * fields until a later sync reads them.
 */
#include "engine/physics/collider_2d.h"

#include <box2d/box2d.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

Collider2D::~Collider2D() {
  // Remove clears physics_, so after OnDestroy this does nothing.
  if (physics_) physics_->Remove(*this);
}

void Collider2D::OnCreate() {
  if (physics_) return;
  if (PhysicsWorld2D* physics = PhysicsWorld2D::Find(GetWorld())) physics->Add(*this);
}

void Collider2D::OnActivate() {
  if (physics_) physics_->SyncCollider(*this);
}

void Collider2D::OnDeactivate() {
  if (physics_) physics_->SyncCollider(*this);
}

void Collider2D::OnDestroy() {
  if (physics_) physics_->Remove(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (physics_ && fixtureCount_ > 0) physics_->SyncCollider(*this);
}

void Collider2D::SetOffset(Vec2 offset) {
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::ShapeChanged() {
  shapeDirty_ = true;
  // Without fixtures there is nothing to rebuild; the dirty flag waits for the next sync.
  if (physics_ && fixtureCount_ > 0) physics_->SyncCollider(*this);
}

bool Collider2D::IsInSimulation() const {
  return fixtureCount_ > 0 && body_ && body_->IsEnabled();
}

}  // namespace engine
