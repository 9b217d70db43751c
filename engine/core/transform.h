// Position, rotation and scale of a scene object, local to its parent, and the world values derived
// from the chain of parents. Part of its SceneObject; reached as `object.transform`.
#pragma once

#include "engine/core/math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return owner_; }
  Transform* Parent() const;
  // Re-parents the object (nullptr: to the root of its scene). With worldPositionStays the world
  // position, rotation and scale are kept; otherwise the local values are.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 position) { localPosition_ = position; }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat rotation) { localRotation_ = rotation; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 scale) { localScale_ = scale; }

  Vec3 Position() const;
  void SetPosition(Vec3 position);
  Quat Rotation() const;
  void SetRotation(Quat rotation);
  // The product of the scales up the chain (rotation ignored), as a renderer needs it.
  Vec3 LossyScale() const;

  // Rotation about z in degrees, world and local: what 2D code reads.
  float EulerZ() const { return Rotation().ZDegrees(); }
  float LocalEulerZ() const { return localRotation_.ZDegrees(); }
  void SetLocalEulerZ(float degrees) { localRotation_ = Quat::FromZ(degrees); }

  void Translate(Vec3 delta) { SetPosition(Position() + delta); }
  // Turns about `axis` given in the object's own axes.
  void Rotate(Vec3 axis, float degrees) { localRotation_ = localRotation_ * Quat::AxisAngle(axis, degrees); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

 private:
  SceneObject& owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
