/*
 * Derives world position, rotation and scale from local values by walking up the parents on each
 * read; nothing is cached. Setters convert a world value into the parent's space and store only
 * the local one. SetParent also moves ownership of the object between child lists or scene roots,
 * then updates its scene, active state and the world's structure version.
 */
#include "engine/core/transform.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Transform* Transform::Parent() const {
  SceneObject* parent = owner_.Parent();
  return parent ? &parent->transform : nullptr;
}

Vec3 Transform::Position() const {
  const Transform* parent = Parent();
  return parent ? parent->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 position) {
  const Transform* parent = Parent();
  localPosition_ = parent ? parent->InverseTransformPoint(position) : position;
}

Quat Transform::Rotation() const {
  const Transform* parent = Parent();
  return parent ? parent->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat rotation) {
  const Transform* parent = Parent();
  localRotation_ = parent ? parent->Rotation().Inverse() * rotation : rotation;
}

Vec3 Transform::LossyScale() const {
  const Transform* parent = Parent();
  return parent ? parent->LossyScale().Scaled(localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  return Position() + Rotation().Rotate(local.Scaled(LossyScale()));
}

// Undoes TransformPoint in reverse order: move, turn, then scale. With position x = 2, no rotation
// and scale 2, world x = 6 gives (6 - 2) / 2 = 2.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 scale = LossyScale();
  Vec3 unrotated = Rotation().Inverse().Rotate(world - Position());
  // An axis scaled to 0 has no inverse; it yields 0 rather than infinity.
  auto safeDiv = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
  return {safeDiv(unrotated.x, scale.x), safeDiv(unrotated.y, scale.y), safeDiv(unrotated.z, scale.z)};
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  SceneObject& self = owner_;
  if (parent && &parent->owner_ == &self) return;
  // Refuse cycles: the new parent may not be one of our descendants.
  for (Transform* p = parent; p; p = p->Parent()) {
    if (&p->owner_ == &self) return;
  }
  // Read before detaching, while the old parents still define the world values.
  Vec3 position = Position();
  Quat rotation = Rotation();
  Vec3 scale = LossyScale();

  World& world = self.world_;
  std::unique_ptr<SceneObject> owned;
  world.DetachFromParent(self, owned);
  if (parent) {
    SceneObject& newParent = parent->owner_;
    self.parent_ = &newParent;
    newParent.children_.push_back(std::move(owned));
    if (self.scene_ != newParent.scene_) {
      // The subtree follows its new parent's scene.
      Scene* scene = newParent.scene_;
      auto assign = [scene](SceneObject& o, auto& recurse) -> void {
        o.scene_ = scene;
        for (auto& child : o.children_)
          recurse(*child, recurse);
      };
      assign(self, assign);
    }
  } else {
    self.parent_ = nullptr;
    self.scene_->roots_.push_back(std::move(owned));
  }
  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    Vec3 parentScale = parent ? parent->LossyScale() : Vec3{1, 1, 1};
    // World scale 2 under a parent of scale 4 becomes 0.5. Under a parent scale of 0 the world
    // value is stored as it is.
    auto safeDiv = [](float v, float s) { return s != 0 ? v / s : v; };
    localScale_ = {safeDiv(scale.x, parentScale.x), safeDiv(scale.y, parentScale.y),
                   safeDiv(scale.z, parentScale.z)};
  }
  // A root has no parent to switch it off, so it counts as being under an active one.
  self.RefreshActiveInHierarchy(parent ? parent->owner_.activeInHierarchy_ : true);
  world.OnStructureChanged();
}

}  // namespace engine
