/*
 * Carries a scene object through its life: it takes a handle, gains components, passes activity
 * changes down its subtree, delivers contacts and is flagged for destruction. The activity result
 * is cached in activeInHierarchy_, and components hear of a change only while the object is awake
 * and not pending destruction.
 */
#include "engine/core/scene_object.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : world_(world), scene_(&scene), name_(std::move(name)), handle_(HandleTable::Allocate()) {
  static uint64_t made = 0;
  serial_ = ++made;
}

SceneObject::~SceneObject() {
  // Children and components go with their object; their handles were released by the world.
  children_.clear();
  // Cleared by hand after the children: implicit member destruction runs in reverse declaration
  // order and would take the components first.
  components_.clear();
  HandleTable::Release(handle_);
}

void SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.object_ = this;
  c.handle_ = HandleTable::Allocate();
  components_.push_back(std::move(component));
  world_.OnStructureChanged();
  if (awake_) world_.WakeComponent(c);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root has no parent to switch it off, so it counts as under an active one.
  RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // An unchanged result ends the walk: a child with its own flag off stays inactive when its
  // parent turns on, so its whole subtree is skipped.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (awake_ && !pendingDestroy_) {
    // Index loops: a moment may add components.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component& c = *components_[i];
      if (!c.IsLive()) continue;
      if (now && c.enabled_ && !c.activeNow_) {
        // Set before the call, so a SetActive made inside OnActivate finds this component already
        // active.
        c.activeNow_ = true;
        c.OnActivate();
      } else if (!now && c.activeNow_) {
        c.activeNow_ = false;
        c.OnDeactivate();
        world_.scheduler_.StopAllOf(c);  // a routine ends when its object is switched off
      }
    }
  }
  for (size_t i = 0; i < children_.size(); ++i)
    children_[i]->RefreshActiveInHierarchy(now);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
  for (const auto& child : children_) {
    if (child->name_ == name && !child->pendingDestroy_) return child.get();
  }
  return nullptr;
}

SceneObject* SceneObject::FindPath(std::string_view path) const {
  const SceneObject* current = this;
  // "Panel/Button" looks up "Panel", drops six characters, then looks up "Button" and stops. An
  // empty path gives this object; a missing name gives nullptr.
  while (current && !path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    current = current->FindChild(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<SceneObject*>(current);
}

void SceneObject::SendContact(const Contact& contact) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.phase_ == Component::Phase::Started && c.IsActiveAndEnabled()) c.OnContact(contact);
  }
}

void SceneObject::SendTriggerEnter(const Contact& contact) {
  for (size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (c.phase_ == Component::Phase::Started && c.IsActiveAndEnabled()) c.OnTriggerEnter(contact);
  }
}

// Only flags the subtree and deletes nothing; FindChild skips flagged objects from then on.
void SceneObject::MarkPendingDestroy() {
  pendingDestroy_ = true;
  for (auto& child : children_)
    child->MarkPendingDestroy();
}

}  // namespace engine
