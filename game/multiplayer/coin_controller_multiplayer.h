// The networked coin: made on the room master, copied to the other device, removed locally once
// passed. Picked up by the character or a clone (NonCollect: the balance stays, the coin sound
// plays); Collect adds one to the local "coin" balance.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameControllerMultiplayer;

class CoinControllerMultiplayer : public engine::Component {
 public:
  static inline CoinControllerMultiplayer* Instance = nullptr;

  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;
  engine::Template particleCoinCollect;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::SceneObject> player;
  float distanceRemove = 0;
  int value = 0;
  int coins = 0;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void OnFirstFrame() override;
  void EveryFrame() override;

  void Collect();
  void NonCollect();
  void AddADCoin();
  void IncreaseCoindBy(int amount);
  void CoinEarned(int coin);
  void DestroyAfterYes();

 private:
  void CreateParticleCoinCollect();
};

}  // namespace game
