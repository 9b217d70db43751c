// The shape of a scene object for the physics world. A collider moves with the nearest Rigidbody2D
// on its object or above it; with none, it is a static body that follows its own transform.
// Switching a collider off (SetEnabled(false)) or deactivating its object takes its shapes out of
// the simulation at once, so it reports nothing; switching it on puts them back, and contacts that
// begin then are reported again.
//
// The object's scale (the product of scales up the hierarchy) scales the shapes; a change of scale
// is picked up at the next physics step.
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/physics/shape_2d.h"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsWorld2D;
class Rigidbody2D;

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  // A trigger reports OnTriggerEnter to both sides when something starts to overlap it, and stops
  // nothing; a solid collider reports OnContact and collides.
  bool IsTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // The shape's centre in the object's frame (before scale).
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset);

  // The body this collider moves with, or nullptr when it is static by itself.
  Rigidbody2D* AttachedRigidbody() const { return attached_.Get(); }
  // True while its shapes are in the simulation and can report contacts.
  bool IsInSimulation() const;

  // The primitives of this collider in its object's frame, with `scale` applied.
  virtual void BuildShapes(Vec2 scale, ShapeList2D& out) const = 0;

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 protected:
  // Subclasses call this when a shape value changes; the shapes are rebuilt at once.
  void ShapeChanged();

 private:
  friend class PhysicsWorld2D;

  bool isTrigger_ = false;
  Vec2 offset_{};

  // Owned by the physics world.
  PhysicsWorld2D* physics_ = nullptr;
  Ref<Rigidbody2D> attached_;
  uint64_t attachedForVersion_ = 0;  // the world structure version the attachment was found for
  b2Body* hostBody_ = nullptr;       // own static body when there is no Rigidbody2D
  b2Body* body_ = nullptr;           // the body holding the fixtures
  std::array<b2Fixture*, 3> fixtures_{};
  int fixtureCount_ = 0;
  bool shapeDirty_ = true;
  bool builtSensor_ = false;
  Vec2 builtScale_{};
  Vec2 builtOffset_{};  // where the collider object sits in the body's frame
  float builtAngle_ = 0;
  Vec2 hostPosition_{};  // the transform pose the host body was last placed at
  float hostAngle_ = 0;
};

}  // namespace engine
