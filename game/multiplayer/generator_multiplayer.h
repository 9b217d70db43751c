// The match's spawner. Only the room master spawns: one enemy or coin per physics step through
// the room service (so the other device gets a copy), below the master's character, with a coin
// after every `setCoinAfterEnemys` enemies. A device that is no longer in a room (the connection
// went) spawns for itself, so its round stays playable.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameControllerMultiplayer;
class GameValues;

class GeneratorMultiplayer : public engine::Component {
 public:
  static inline GeneratorMultiplayer* Instance = nullptr;

  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;
  GameValues* gameValues = nullptr;
  engine::Ref<engine::SceneObject> target;  // the local character (set by the round controller)
  engine::Ref<engine::SceneObject> player;
  float generationPositionY = 0;
  float generationPositionX = 0;
  int enemysToGenerateCoin = 0;
  bool isSingleNor = false;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void EveryPhysicsStep() override;

  // The room master spawns. Without any room (a match scene on its own) this device does; once
  // it had a room and lost it, nobody does here: a device cut off from its rival does not play
  // on as if alone, with enemies only it has.
  bool SpawnsHere() const;
  int Spawned() const { return spawned_; }

 private:
  mutable bool hadRoom_ = false;
  void SpawnStep();
  engine::SceneObject* Create(const std::string& path, engine::Vec3 position);
  int spawned_ = 0;
};

}  // namespace game
