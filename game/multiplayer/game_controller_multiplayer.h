// One device's side of a two-player match. It creates this device's character through the room
// service (the other device gets a copy), takes the entry price from the local "coin" balance,
// runs the score and difficulty clocks every frame, and ends the match: the first device whose
// character touches an enemy shows its lose panel and tells the other, which shows its win panel
// and pays the reward. A pause pressed on either device pauses both for 5 seconds of real time.
// Remote calls (SendSpriteToEnemy, GameOverWinPanel, PauseOn) go through the scene view on its own
// object. When the rival leaves for good or this device loses the room service, the match ends
// without a winner (a departure is not a win, and the entry price stays paid) on a panel that says
// what happened. A match opened without a room at all plays on alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class Button;
class SceneObject;
class Text;
namespace net {
class NetworkView;
}
}  // namespace engine

class ScenesController;

namespace game {

class BuffsControllerMultiplayer;
class CameraControllerMultiplayer;
class GameValues;
class GeneratorMultiplayer;
class MatchSounds;
class PauseControllerMultiplayer;
class PlayerControllerMultiplayer;

class GameControllerMultiplayer : public engine::Component {
 public:
  static inline GameControllerMultiplayer* Instance = nullptr;

  // Scene references.
  engine::Ref<ScenesController> scenesController;
  PauseControllerMultiplayer* pauseControllerMultiplayer = nullptr;
  CameraControllerMultiplayer* cameraControllerMultiplayer = nullptr;
  PlayerControllerMultiplayer* playerControllerMultiplayer = nullptr;
  MatchSounds* soundPlayingInterface = nullptr;  // sounds and music; may be null
  GameValues* gameValues = nullptr;
  GeneratorMultiplayer* generatorMultiplayer = nullptr;
  BuffsControllerMultiplayer* buffsControllerMultiplayer = nullptr;
  engine::Ref<engine::Text> pauseCooldownText;
  engine::Ref<engine::Button> pauseButton;
  engine::Ref<engine::SceneObject> winPanel, losePanel;
  // Shown when the match ends without a result; its title says why ("Opponent left", ...).
  engine::Ref<engine::SceneObject> departurePanel;
  engine::Ref<engine::Text> departureTitle;
  engine::Ref<engine::net::NetworkView> view;

  bool isPlay = false;
  bool isWaitOnPause = false;
  float timerForPause = 5;
  float timerForPauseCooldown = 15;
  int earnCoinAfterMatch = 1;
  int priceForEnter = 1;
  int score = 0;
  int currentCoin = 0;
  int highScore = 0;
  bool increaseScoreSound = false;
  bool increaseCoinsSound = true;
  float timeToChangeScore = 0;
  float timeToChangeValues = 0;

  void OnActivate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void EveryFrame() override;

  void SendSpriteToEnemy(int value);
  void IncreaseScoreBy(int value);
  void IncreaseCoindBy(int value);
  void DecreaseCoindBy(int value);
  void SaveScores();
  void ChangeGameValues();
  void GameOver();
  void GameOverLosePanel();
  void GameOverWinPanel();
  // The other side is gone for good (`what` says how): the round stops where it is, with no winner
  // and nothing paid, and the departure panel shows. A match already decided keeps its result.
  void GameOverDeparture(std::string_view what);
  // A win, a loss or a departure has ended the match.
  bool Over() const { return over_; }
  void DisconnectRoom();
  void PauseToAll();
  void PauseOn();
  void PauseOff();
  void StartPauseCooldown();

  // This device's copy of the other player's character (empty until it has arrived).
  engine::SceneObject* Opponent() const { return opponent_.Get(); }
  // The local character (empty when it could not be made).
  engine::SceneObject* LocalPlayer() const { return localPlayer_.Get(); }
  // The skin last sent by the other player, waiting for its character to arrive (-1: none).
  int PendingOpponentSkin() const { return pendingSkin_; }

 private:
  void CreatePlayer();
  void WireLocalPlayer(engine::SceneObject& player);
  engine::SceneObject* FindOpponent() const;
  void ApplyOpponentSkin();
  void RegisterRemoteCalls();
  engine::Routine PauseTicker(int serial);
  engine::Routine PauseCooldownTicker();
  void StopPauseTickers(int except);

  engine::Ref<engine::SceneObject> localPlayer_;
  engine::Ref<engine::SceneObject> opponent_;
  int pendingSkin_ = -1;
  bool created_ = false;
  bool over_ = false;
  struct Ticker {
    int serial;
    engine::RoutineId id;
  };
  std::vector<Ticker> pauseTickers_;
  int nextTicker_ = 1;
  int insideTicker_ = 0;  // the ticker that is ending the pause (it ends by itself)
};

}  // namespace game
