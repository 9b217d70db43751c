// The spawner: keeps placing one enemy, coin or token per physics step below the descending
// character until the next spawn point is far enough below it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameController;
class GameValues;

class Generator : public engine::Component {
 public:
  static inline Generator* Instance = nullptr;

  engine::Ref<GameController> gameController;
  engine::Ref<GameValues> gameValues;
  engine::Ref<engine::SceneObject> player;

  float generationPositionY = 0;
  float generationPositionX = 0;
  int enemysToGenerateCoin = 0;
  int enemysToGeneratepreOVK = 0;
  int randomNumber = 0;
  std::string randomName;
  // What the last spawn placed (the HUD's hints and tests read it).
  engine::Ref<engine::SceneObject> lastSpawned;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void EveryPhysicsStep() override { TryToGenerate(); }

  void TryToGenerate();

 private:
  void SpawnCoin();
  void SpawnToken();
  void SpawnEnemy();
};

}  // namespace game
