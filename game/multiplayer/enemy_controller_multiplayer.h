// The networked enemy: made on the room master and copied to the other device, where each device
// puts its copy at a random x of its own and removes it once its character has passed it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class EnemyControllerMultiplayer : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;  // set by the spawner (on the room master)
  engine::Ref<engine::SceneObject> player;  // this device's character
  float distanceRemove = 0;
  float positionX = 0;
  float positionXBorderLeft = 0, positionXBorderRight = 0;
  float width = 0;

  void OnFirstFrame() override;
  void EveryFrame() override;
  void DestroyAfterYes();
};

// Makes an enemy invisible and harmless (a smashed enemy stays until it is passed): its tint goes
// transparent black and its collider (capsule, else box, else any) is switched off.
void HideEnemy(engine::SceneObject& enemy);

// True when `self` is more than `distance` above `player`.
bool PassedBy(const engine::SceneObject& self, const engine::SceneObject* player, float distance);

}  // namespace game
