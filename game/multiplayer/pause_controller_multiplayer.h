// The multiplayer round's pause screen: shows the pause canvas, hides the tap-to-turn control and
// stops the clock (and the reverse). The round controller decides when.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameControllerMultiplayer;

class PauseControllerMultiplayer : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> canvasPause;
  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;

  void PauseBegin();
  void PauseEnd();
  void SetTimeScaleDefault();
  void PauseCanvasShow();
  void PauseCanvasHide();
};

}  // namespace game
