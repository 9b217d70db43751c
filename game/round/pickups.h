// What the spawner places: enemies, coins and tokens. None moves by itself; each returns itself
// to the pool once the character has passed it by `distanceRemove`. Pickups show a collect effect
// when the character or a clone collects them.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/template.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameController;

// Collect effects that have played, kept switched off for the next collection: a fresh copy per
// collection would allocate every time. One shelf per pickup kind, shared by all its copies;
// effects of an ended scene read empty and are dropped.
class CollectEffectShelf {
 public:
  // A switched-off effect from the shelf, or a new copy of `effect`, shown at `position`.
  void Show(const engine::Template& effect, engine::Vec3 position);
  void Return(engine::SceneObject& effect);
  size_t Idle() const { return idle_.size(); }

 private:
  std::vector<engine::Ref<engine::SceneObject>> idle_;
};

class EnemyController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::SceneObject> player;
  float distanceRemove = 0;
  float positionXBorderLeft = 0, positionXBorderRight = 0, width = 0;
  float positionX = 0;

  void OnActivate() override;
  void OnFirstFrame() override;
  void EveryFrame() override;
  void DestroyAfterYes();
};

// Shared by coins and tokens: the collect effect, the pool return and the removal check.
class PickupController : public engine::Component {
 public:
  engine::Ref<GameController> gameController;
  engine::Template particleCollect;  // the collect effect (goes back to its shelf, see DestroyAfterTime)
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::SceneObject> player;
  float distanceRemove = 0;

  void OnActivate() override;
  void EveryFrame() override;
  void NonCollect();
  void Collect() { NonCollect(); }
  void DestroyAfterYes();
  void CreateParticleCollect();

 protected:
  PickupController(const char* key, CollectEffectShelf& shelf) : key_(key), shelf_(shelf) {}

 private:
  const char* key_;
  CollectEffectShelf& shelf_;
};

class CoinController : public PickupController {
 public:
  static inline CoinController* Instance = nullptr;
  int value = 0;
  int coins = 0;

  static inline CollectEffectShelf EffectShelf;
  CoinController() : PickupController("Coin", EffectShelf) {}
  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void CreateParticleCoinCollect() { CreateParticleCollect(); }
  void AddADCoin();
  void IncreaseCoindBy(int amount);
};

class preOVKController : public PickupController {
 public:
  static inline preOVKController* Instance = nullptr;
  int value = 0;
  float preOVK = 0;

  static inline CollectEffectShelf EffectShelf;
  preOVKController() : PickupController("preOVK", EffectShelf) {}
  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void CreateParticlepreOVKCollect() { CreateParticleCollect(); }
  void IncreasepreOVKdBy(float amount);
  void DecreasepreOVKdBy(float amount);
};

// Removes its own scene object `time` seconds (scaled) after it appeared; one taken from a shelf
// goes back to it instead, switched off, and counts its time again when shown next.
class DestroyAfterTime : public engine::Component {
 public:
  bool isOn = true;
  float time = 0.4f;
  CollectEffectShelf* shelf = nullptr;

  void OnFirstFrame() override { lifetime_ = time; }
  void OnActivate() override;
  void EveryFrame() override;

 private:
  float lifetime_ = -1;  // `time` as set up, for the next showing
};

}  // namespace game
