// What the spawner places: enemies, coins and tokens. None moves by itself; each returns itself
// to the pool once the character has passed it by `distanceRemove`. Pickups show a collect effect
// when the character or a clone collects them.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameController;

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
  GameController* gameController = nullptr;
  engine::Template particleCollect;  // the collect effect (removes itself, see DestroyAfterTime)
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
  explicit PickupController(const char* key) : key_(key) {}

 private:
  const char* key_;
};

class CoinController : public PickupController {
 public:
  static inline CoinController* Instance = nullptr;
  int value = 0;
  int coins = 0;

  CoinController() : PickupController("Coin") {}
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

  preOVKController() : PickupController("preOVK") {}
  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void CreateParticlepreOVKCollect() { CreateParticleCollect(); }
  void IncreasepreOVKdBy(float amount);
  void DecreasepreOVKdBy(float amount);
};

// Removes its own scene object `time` seconds (scaled) after it appeared.
class DestroyAfterTime : public engine::Component {
 public:
  bool isOn = true;
  float time = 0.4f;
  void EveryFrame() override;
};

}  // namespace game
