// The number labels of the round's HUD, the game-over screen and the menu: running, last and best
// score, the Exp balance, the backend coin balance and the coins and tokens of the last round.
// Every label is optional; a screen sets the ones it shows. Also the purchases those screens
// offer: Exp for backend coins (through the SDK's payment popup), energy and boosters for Exp.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "game/common/currencies.h"

namespace engine {
class Image;
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameController;

class IndicatorController : public engine::Component {
 public:
  engine::Ref<GameController> gameController;
  engine::Ref<engine::SceneObject> watchAD;     // a control with a button
  engine::Ref<engine::SceneObject> loseButton;  // a control with a label among its children
  engine::Ref<engine::Text> textScore, textScoreResult, textScoreResultBest, textCoin, textpreOVK, textValue,
      textCoinLastRound, textpreOVKLastRound;
  std::string defaultStringScore;
  int valueUpdateTextResultScore = 0, valueUpdateTextValue = 0, valueUpdateTextCoinLastRound = 0,
      valueUpdateTextpreOVKLastRound = 0;
  int amountOfXP = game::currency::kExchangeExp;
  float amountOfOVK = game::currency::kExchangeGems;
  int valueLive = game::currency::kEnergyPriceExp;
  int valueClone = game::currency::kClonePriceExp;
  int valueDestroy = game::currency::kDestroyPriceExp;
  engine::Ref<engine::Image> xpError;

  // "999", "1.2k", "15.9k", "1.0m": whole thousands and millions with one digit after the point,
  // cut off rather than rounded.
  static std::string CompactNumberText(std::int64_t n);

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override { UpdateIndicators(); }
  void EveryFrame() override;

  void UpdateIndicators();
  void UpdateTextCoin();
  void UpdateTextpreOVK();

  void ExchangeToExp();
  void BuyLives(int value);
  void BuyBuffClone(int value);
  void BuyBuffDestroy(int value);

  // True while the Exp error indicator blinks.
  bool Blinking() const { return blinking_; }

 private:
  void UpdateTextScore();
  void CheckNothingWon();
  void OnExchangeProfile(bool success, const std::string& coinText);
  void OnExchangeBooked(bool success);
  void BuyBooster(int price, bool clone, int value);
  void BlinkXpError();
  engine::Routine Blink();

  engine::Event<>::ListenerId updateDataListener_ = 0;
  int loadedListener_ = 0;
  bool subscribed_ = false;
  bool blinking_ = false;
  engine::RoutineId blinkRoutine_{};
};

}  // namespace game
