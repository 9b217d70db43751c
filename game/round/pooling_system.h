// The object pool: per key, a first-in first-out queue of deactivated copies of a template, so a
// round hands out and takes back enemies, coins and tokens without creating scene objects.
// Which templates and how many copies up front come from the settings asset
// "PoolingSystemData/PoolContainer"; its entries name templates that the game registers in code
// (PoolTemplates).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace engine {
class AssetReader;
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

// Optional hooks of a pooled object's component.
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual void OnGetFromPool() = 0;
  virtual void OnReturnToPool() = 0;
};

// The templates pool entries may name, registered by name (the game scene registers its own).
namespace PoolTemplates {
void Register(engine::Template tmpl);
const engine::Template* Find(std::string_view name);
void Clear();
}  // namespace PoolTemplates

struct PoolObject {
  std::string Name;        // the pool key
  int Count = 0;           // copies made when the pool starts
  std::string ObjectName;  // the template, by its registered name
  const engine::Template* Object() const { return PoolTemplates::Find(ObjectName); }
};

class PoolContainer {
 public:
  std::vector<PoolObject> PoolObjectList;
  bool isLoaded = false;

  // The entries by key (a later entry with the same name wins); built on first use.
  const std::map<std::string, PoolObject, std::less<>>& PoolObjects();
  void Build();
  void Read(const engine::AssetReader& reader);

 private:
  std::map<std::string, PoolObject, std::less<>> map_;
};

class PoolingSystem : public engine::Component {
 public:
  static inline PoolingSystem* Instance = nullptr;
  static constexpr const char* kResourcePath = "PoolingSystemData/PoolContainer";

  bool isLoaded = false;
  PoolContainer* container = nullptr;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override { Init(); }

  void Init();
  // The next idle copy for `ID` (a new one when none is idle), placed and activated; nullptr when
  // `ID` has no entry in the settings.
  engine::SceneObject* Instantiate(std::string_view ID, engine::Vec3 position, engine::Quat rotation,
                                   engine::Transform* parent = nullptr);
  void Destroy(std::string_view ID, engine::SceneObject& object);

  // The pool key of a handed-out copy: its name up to the first "(".
  static std::string_view KeyOf(const engine::SceneObject& object);

  // Idle copies waiting under `ID`, and all copies ever made for it.
  size_t IdleCount(std::string_view ID) const;
  size_t CopyCount(std::string_view ID) const;

 private:
  // A ring of idle copies that only grows when a new copy is made, so steady play never allocates.
  struct Queue {
    std::vector<engine::SceneObject*> ring;
    size_t head = 0;
    size_t count = 0;
    size_t copies = 0;
    void Push(engine::SceneObject* object);
    engine::SceneObject* Pop();
  };
  void Load();
  bool CreateCopy(std::string_view ID);
  Queue& QueueFor(std::string_view ID);
  static bool IsIdle(const engine::SceneObject& object, const engine::SceneObject& pool);

  std::map<std::string, Queue, std::less<>> PoolDictionary;
};

}  // namespace game
