/*
 * Joins templates registered in code, settings entries that tie a pool key to a template name and
 * a count, and one queue of idle copies per key. The first frame loads the settings and fills the
 * queues; an earlier hand-out loads the settings by itself. A hand-out pops a copy, or makes one
 * when none is idle, and a return deactivates it and pushes it back. Templates have to be
 * registered before their copies are made, because each copy looks its template up by name.
 */
#include "game/round/pooling_system.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {

namespace PoolTemplates {
namespace {
// A function-local static is built on the first call, so registering works even from another
// file's static initialiser.
std::map<std::string, engine::Template, std::less<>>& Registry() {
  static std::map<std::string, engine::Template, std::less<>> registry;
  return registry;
}
}  // namespace
void Register(engine::Template tmpl) {
  std::string name = tmpl.Name();
  Registry()[name] = std::move(tmpl);
}
const engine::Template* Find(std::string_view name) {
  auto& registry = Registry();
  auto it = registry.find(name);
  return it == registry.end() ? nullptr : &it->second;
}
void Clear() {
  Registry().clear();
}
}  // namespace PoolTemplates

const std::map<std::string, PoolObject, std::less<>>& PoolContainer::PoolObjects() {
  if (!isLoaded) Build();
  return map_;
}

void PoolContainer::Build() {
  map_.clear();
  for (const PoolObject& entry : PoolObjectList)
    map_[entry.Name] = entry;
  isLoaded = true;
}

void PoolContainer::Read(const engine::AssetReader& reader) {
  reader.ReadList("PoolObjectList", PoolObjectList, [](const engine::AssetReader& r, PoolObject& entry) {
    r.Require("Name", entry.Name);
    r.Require("Count", entry.Count);
    r.Require("Object", entry.ObjectName);
  });
  Build();
}

void PoolingSystem::Queue::Push(engine::SceneObject* object) {
  if (count == ring.size()) {
    // Only reached when a new copy joins: unroll the ring into a larger one.
    std::vector<engine::SceneObject*> larger(ring.empty() ? 8 : ring.size() * 2);
    // Copies in queue order from `head`: in a full ring of 8 with `head` 3, slots 3 to 7 land in 0
    // to 4 and slots 0 to 2 in 5 to 7, which is why `head` restarts at 0.
    for (size_t i = 0; i < count; ++i)
      larger[i] = ring[(head + i) % ring.size()];
    ring = std::move(larger);
    head = 0;
  }
  // The slot after the last entry, wrapped: `head` 6 and `count` 3 in a ring of 8 give 9 % 8 = 1.
  // The growth step above means the ring is neither empty nor full here.
  ring[(head + count) % ring.size()] = object;
  ++count;
}

engine::SceneObject* PoolingSystem::Queue::Pop() {
  if (count == 0) return nullptr;
  engine::SceneObject* object = ring[head];
  head = (head + 1) % ring.size();
  --count;
  return object;
}

void PoolingSystem::OnCreate() {
  if (Instance && Instance != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  Instance = this;
}

void PoolingSystem::OnDestroy() {
  // A duplicate that removed itself must not clear the pointer to the pool that stays.
  if (Instance == this) Instance = nullptr;
}

void PoolingSystem::Load() {
  container = engine::Resources::Load<PoolContainer>(kResourcePath);
  isLoaded = true;
}

void PoolingSystem::Init() {
  if (!isLoaded) Load();
  if (!container) return;
  // Goes through the list, not the map, so two entries with one name add up: counts 3 and 2 give 5
  // copies, all from the later entry's template.
  for (const PoolObject& entry : container->PoolObjectList) {
    for (int i = 0; i < entry.Count; ++i)
      CreateCopy(entry.Name);
  }
}

PoolingSystem::Queue& PoolingSystem::QueueFor(std::string_view ID) {
  auto it = PoolDictionary.find(ID);
  if (it == PoolDictionary.end()) it = PoolDictionary.emplace(std::string(ID), Queue{}).first;
  return it->second;
}

bool PoolingSystem::CreateCopy(std::string_view ID) {
  if (!container) return false;
  const auto& entries = container->PoolObjects();
  auto it = entries.find(ID);
  const engine::Template* tmpl = it == entries.end() ? nullptr : it->second.Object();
  if (!tmpl) {
    engine::log::Error("pool: no template for \"{}\"", ID);
    return false;
  }
  engine::SceneObject& copy = GetWorld().Instantiate(*tmpl, &transform());
  // Copies carry their key before the "(": that is how a removal finds the queue again.
  copy.SetName(tmpl->Name() + "(pooled)");
  copy.SetActive(false);
  Queue& queue = QueueFor(ID);
  queue.Push(&copy);
  ++queue.copies;
  return true;
}

engine::SceneObject* PoolingSystem::Instantiate(std::string_view ID, engine::Vec3 position,
                                                engine::Quat rotation, engine::Transform* parent) {
  if (!isLoaded) Load();
  Queue& queue = QueueFor(ID);
  if (queue.count == 0 && !CreateCopy(ID)) return nullptr;
  engine::SceneObject* object = queue.Pop();
  if (object == nullptr) return nullptr;
  // The first IPoolable component alone is told, while the copy is still inactive and not yet
  // placed, so the hook cannot rely on the new position.
  for (size_t i = 0; i < object->ComponentCount(); ++i) {
    if (auto* poolable = dynamic_cast<IPoolable*>(&object->ComponentAt(i))) {
      poolable->OnGetFromPool();
      break;
    }
  }
  object->transform.SetPosition(position);
  object->transform.SetRotation(rotation);
  object->transform.SetParent(parent, true);
  object->SetActive(true);
  return object;
}

bool PoolingSystem::IsIdle(const engine::SceneObject& object, const engine::SceneObject& pool) {
  return !object.ActiveSelf() && object.Parent() == &pool;
}

void PoolingSystem::Destroy(std::string_view ID, engine::SceneObject& object) {
  // A second removal of a copy that is already back (two removals in one step) is ignored, so the
  // same copy is never queued twice.
  if (IsIdle(object, Object())) return;
  for (size_t i = 0; i < object.ComponentCount(); ++i) {
    if (auto* poolable = dynamic_cast<IPoolable*>(&object.ComponentAt(i))) {
      poolable->OnReturnToPool();
      break;
    }
  }
  object.SetActive(false);
  object.transform.SetParent(&transform(), true);
  auto it = PoolDictionary.find(ID);
  if (it == PoolDictionary.end()) {
    engine::log::Error("pool: no queue for \"{}\"", ID);
    return;
  }
  it->second.Push(&object);
}

std::string_view PoolingSystem::KeyOf(const engine::SceneObject& object) {
  std::string_view name = object.Name();
  // Without a "(" find returns npos and the whole name is the key; "Coin(pooled)" gives "Coin".
  return name.substr(0, name.find('('));
}

size_t PoolingSystem::IdleCount(std::string_view ID) const {
  auto it = PoolDictionary.find(ID);
  return it == PoolDictionary.end() ? 0 : it->second.count;
}

size_t PoolingSystem::CopyCount(std::string_view ID) const {
  auto it = PoolDictionary.find(ID);
  return it == PoolDictionary.end() ? 0 : it->second.copies;
}

}  // namespace game
