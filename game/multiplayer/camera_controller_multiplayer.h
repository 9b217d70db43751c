// The match's camera: follows this device's character down (only while the round plays), keeping
// its x, and carries the transition holder along. It moves within its parent (the rig that frames
// the match), so the character's start needs no offset of its own.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameControllerMultiplayer;

class CameraControllerMultiplayer : public engine::Component {
 public:
  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;
  engine::Ref<engine::SceneObject> animationHolder;
  engine::Ref<engine::SceneObject> target;
  bool followByX = false;
  bool followByY = true;
  float speed = 10;

  void EveryFrame() override;

 private:
  engine::Vec2 targetStart_{};
  bool haveStart_ = false;
};

}  // namespace game
