// The round's keyboard, as a desktop player expects it: P or Escape pauses a running round and
// resumes a paused one; Space or Return turns the character like a tap.
#pragma once

#include "engine/core/component.h"

namespace game {
class GameController;
class PauseController;
class PlayerController;
}  // namespace game

namespace app {

class RoundKeys : public engine::Component {
 public:
  game::GameController* controller = nullptr;
  game::PauseController* pause = nullptr;
  game::PlayerController* player = nullptr;

  void EveryFrame() override;
};

}  // namespace app
