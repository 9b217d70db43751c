// Keeps the round's HUD labels in step with the round (score, coins and tokens of this round),
// writing a label only when its number changed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

namespace game {
class GameController;
class PlayerController;
}  // namespace game

namespace app {

class RoundLabels : public engine::Component {
 public:
  game::GameController* controller = nullptr;
  game::PlayerController* player = nullptr;
  engine::Ref<engine::Text> score, coins, tokens;

  void EveryFrame() override;

 private:
  static void Show(engine::Text* label, int value, int& shown);
  int shownScore_ = -1, shownCoins_ = -1, shownTokens_ = -1;
};

}  // namespace app
