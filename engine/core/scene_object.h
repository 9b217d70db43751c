// A scene object: a name, a tag, an active flag, a transform in a hierarchy, and components.
// Objects are made by World::CreateObject or from a Template, belong to their scene, and are
// destroyed at the end of the frame in which World::Destroy was called. Keep other objects through
// Ref<SceneObject> / Ref<T>, never through raw pointers across frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class World;
class Scene;

class SceneObject {
 public:
  SceneObject(World& world, Scene& scene, std::string name);
  ~SceneObject();
  // Objects made later have larger serials: an order that does not depend on where in memory or
  // in which handle slot an object landed.
  uint64_t Serial() const { return serial_; }
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  Transform transform{*this};

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Runs OnActivate / OnDeactivate of every component whose state changes, this object and below.
  void SetActive(bool active);

  World& GetWorld() const { return world_; }
  Scene& GetScene() const { return *scene_; }
  Handle GetHandle() const { return handle_; }
  bool IsPendingDestroy() const { return pendingDestroy_; }

  SceneObject* Parent() const { return parent_; }
  size_t ChildCount() const { return children_.size(); }
  SceneObject& Child(size_t index) const { return *children_[index]; }
  // The first direct child with this name (active or not), or nullptr.
  SceneObject* FindChild(std::string_view name) const;
  // A descendant by a path of names separated by '/', e.g. "Panel/Button".
  SceneObject* FindPath(std::string_view path) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args);

  // The first component of type T on this object (enabled or not), or nullptr.
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  // This object first, then its children depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  size_t ComponentCount() const { return components_.size(); }
  Component& ComponentAt(size_t index) const { return *components_[index]; }

  // Delivers a contact / trigger entry to every active, started component (the physics layer calls
  // these after a step).
  void SendContact(const Contact& contact);
  void SendTriggerEnter(const Contact& contact);

 private:
  friend class World;
  friend class Transform;
  friend class Component;

  void AttachComponent(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy(bool parentActive);
  void MarkPendingDestroy();

  World& world_;
  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  Handle handle_;
  uint64_t serial_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool awake_ = true;  // false while a template or scene builder is still wiring it
  bool pendingDestroy_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *component;
  AttachComponent(std::move(component));
  return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
  for (const auto& c : components_) {
    if (c->IsGoing()) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
  }
  return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
  for (const auto& c : components_) {
    if (c->IsGoing()) continue;
    if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
  }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (const auto& child : children_) {
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (const auto& child : children_)
    child->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (T* found = o->GetComponent<T>()) return found;
  }
  return nullptr;
}

}  // namespace engine
