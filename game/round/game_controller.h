// The single-player round: the count-in, the score and difficulty clocks, pause flags, the stop
// after a fatal contact with its continue offer countdown, and the round's end.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameValues;
class PlayerController;
class RoundFeedback;

class GameController : public engine::Component {
 public:
  static inline GameController* Instance = nullptr;

  // Scene references.
  engine::Ref<PlayerController> playerController;
  engine::Ref<GameValues> gameValues;
  RoundFeedback* feedback = nullptr;  // sounds and music; may be null
  engine::Ref<engine::Text> textStepWait;
  engine::Ref<engine::SceneObject> payorMenuPanel;
  engine::Ref<engine::Text> payValueText, questionOVKText, youAreBrokeText, timerForADText;
  engine::Ref<engine::SceneObject> ADButton;  // the offer's ad control

  // Continue offer.
  float timerADCount = 15, timerADCountStabil = 15;
  bool timerAD = false;
  float minutes = 0, seconds = 0, milliseconds = 0;
  int watchedAD = 0;
  int paypreOVKtoContiune = 1;
  int diedCounter = 0;

  // Round state.
  bool isPlay = false;
  bool isWaitToStart = true;
  bool isWaitOnPause = false;
  float timeAnimationWait = 0.25f;
  float timeToStart = 0.65f;
  float timeWait = 0;
  int showNumber = 4;
  float timeToChangeWaitNumber = 0;
  int score = 0;
  bool increaseScoreSound = false;
  float timeToChangeScore = 0;
  float timeToChangeValues = 0;

  // Where the round's end leads. The scene gives the scene flow's delayed change; without one the
  // controller loads the scene itself after `sceneChangeDelay` seconds of scaled time.
  std::string gameOverSceneName = "GameOverScene";
  float sceneChangeDelay = 0.85f;
  std::function<void(const std::string&)> changeSceneWithDelay;

  void OnCreate() override;
  void OnDestroy() override;
  void OnFirstFrame() override;
  void EveryPhysicsStep() override;

  // Count-in, per-frame driver (call both every frame while waiting to start).
  void TryToChangeTextWait();
  void TryToStartGame();
  // Count-in, stepwise drivers.
  engine::Routine TryToChangeTheTextWait();
  engine::Routine TryToStartTheGame();
  engine::Routine WaitForAnim();
  void GameStart();

  void IncreaseScoreBy(int value);
  void ChangeGameValues();
  void GameOver();
  void SaveScores();
  void PauseOn();
  void PauseOff();

  // Continue offer: opening it, its real-time countdown and declining.
  void AskTheUsertoContinue(bool value);
  // The offer's answers come through the round's door (round_inputs.h); DeclineOffer,
  // ContinueAfterAd, MarkPaymentOnItsWay and TakeContinuePayment are what they do.
  void UserDoesnotWantstoPay();
  void DeclineOffer();
  void TimerAdOff();
  void StopTimerADIsOn();
  // Paying for a continue and continuing after an ad (continue_offer.cpp).
  void UserWantstoPay();
  void WatchAdFunc();
  void UserWantsToWatchAD();
  void ContinueAfterAd();
  // The payment popup's confirm sent the booking.
  void MarkPaymentSent();
  void MarkPaymentOnItsWay() { payingToContinue_ = true; }
  // Returns up to `enemyLimit` enemies and every coin on the field to the pool; tokens stay.
  void ClearFieldForContinue(int enemyLimit);
  // The answer to a continue payment's booking (the payment popup's confirm books it).
  void OnContinuePaid(bool success);
  void TakeContinuePayment(bool success);
  // Real seconds from an ad's reward to play.
  float resumeAfterAdDelay = 0.6f;
  int GameOverCount() const { return gameOverCount_; }
  // A continue payment has been sent and its answer has not come yet.
  bool PayingToContinue() const { return payingToContinue_; }
  // The continue offer (or what is left of it after a time-out) is on screen: the round is held
  // under it and nothing else may set it going.
  bool OfferOnScreen() const;

 private:
  engine::Routine OfferCountdown();
  void OfferTimedOut();
  engine::Routine ResumeAfterAd();
  engine::RoutineId countdown_{};
  int gameOverCount_ = 0;
  bool payingToContinue_ = false;
};

// Runs the per-frame count-in of the round controller on its object until play starts: what the
// game scene adds to start a round.
class CountInDriver : public engine::Component {
 public:
  engine::Ref<GameController> controller;
  void EveryFrame() override;
};

}  // namespace game
