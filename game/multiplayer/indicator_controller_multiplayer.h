// The multiplayer round's labels, refreshed every frame from the controller and the preferences
// store: the score, the last and best multiplayer scores, the local coin balance and the coins
// picked up this round. Every label is optional.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

namespace game {

class GameControllerMultiplayer;

class IndicatorControllerMultiplayer : public engine::Component {
 public:
  GameControllerMultiplayer* gameControllerMultiplayer = nullptr;
  engine::Ref<engine::Text> textScore, textScoreResult, textScoreResultBest, textCoin, textValue,
      textCoinLastRound;
  std::string defaultStringScore;
  std::string defaultStringCoin;
  int valueUpdateTextResultScore = 0;
  int valueUpdateTextValue = 0;
  int valueUpdateTextCoinLastRound = 0;

  void EveryFrame() override;
};

}  // namespace game
