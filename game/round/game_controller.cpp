/*
 * Moves a round between waiting, playing, held and over by way of a few flags. Per-frame calls
 * count down to GameStart, which sets isPlay; physics steps then add score and change the
 * character's speed until GameOver clears isPlay, saves and leads to the next scene. An opened
 * offer sets the time scale to 0, so its countdown runs on real seconds, and every way out of it
 * has to bring the time scale back to 1. timerAD and payingToContinue_ are shared with the payment
 * and ad paths, and the countdown reads both after its waits.
 */
#include "game/round/game_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

#include "engine/core/application.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/data/game_config_keys.h"
#include "game/round/game_values.h"
#include "game/round/player_controller.h"
#include "game/round/round_data.h"
#include "game/round/round_feedback.h"
#include "game/round/round_inputs.h"

namespace game {

void GameController::OnCreate() {
  Instance = this;
  engine::Application::SetTargetFrameRate(60);
  engine::Application::SetVSyncCount(0);
}

void GameController::OnDestroy() {
  // OnCreate overwrites Instance, so a controller destroyed late must not clear the pointer of its
  // successor.
  if (Instance == this) Instance = nullptr;
}

void GameController::OnFirstFrame() {
  // With the defaults the start comes after 0.25 + 0.65 = 0.9 s, while the shown number first
  // drops after 0.25 s and then about every 0.22 s (0.65 / 3).
  timeWait = timeAnimationWait + timeToStart;
  timeToChangeWaitNumber = timeAnimationWait;
  if (feedback) feedback->PlayGameMusic();
  if (gameValues) {
    timeToChangeScore = gameValues->timeToChangeScore;
    timeToChangeValues = gameValues->timeToChangeValues;
  }
}

void GameController::EveryPhysicsStep() {
  const float step = engine::Time::FixedDeltaTime();
  // Difficulty runs whenever physics runs (count-in included); the score only while in play.
  timeToChangeValues -= step;
  if (timeToChangeValues <= 0) {
    timeToChangeValues = gameValues ? gameValues->timeToChangeValues : 1;
    ChangeGameValues();
  }
  // This clock also runs down outside play, so a point that fell due meanwhile is added on the
  // first physics step with isPlay set.
  timeToChangeScore -= step;
  if (timeToChangeScore <= 0 && isPlay) {
    timeToChangeScore = gameValues ? gameValues->timeToChangeScore : 0.5f;
    IncreaseScoreBy(1);
  }
}

void GameController::TryToChangeTextWait() {
  if (!isWaitToStart) return;
  timeToChangeWaitNumber -= engine::Time::DeltaTime();
  if (timeToChangeWaitNumber < 0) {
    timeToChangeWaitNumber = timeToStart / 3;
    --showNumber;
    if (auto* label = textStepWait.Get()) label->text = std::to_string(showNumber);
  }
}

void GameController::TryToStartGame() {
  if (!isWaitToStart) return;
  timeWait -= engine::Time::DeltaTime();
  if (timeWait < 0) GameStart();
}

engine::Routine GameController::TryToChangeTheTextWait() {
  while (isWaitToStart) {
    co_await engine::Seconds(1);
    // The count-in may have ended during the wait, so the flag is read again before the label is
    // touched.
    if (!isWaitToStart) break;
    --showNumber;
    if (auto* label = textStepWait.Get()) label->text = std::to_string(showNumber);
    timeToChangeWaitNumber = timeToStart / 3;
  }
}

engine::Routine GameController::TryToStartTheGame() {
  while (isWaitToStart) {
    co_await engine::Seconds(1);
    if (!isWaitToStart) break;
    // Whole seconds only: the default 0.9 falls to -0.1 on the first pass, which starts the round
    // after one second.
    timeWait -= 1;
    if (timeWait < 0) GameStart();
  }
}

engine::Routine GameController::WaitForAnim() {
  co_await engine::RealSeconds(2);
  isPlay = true;
}

void GameController::GameStart() {
  isPlay = true;
  isWaitToStart = false;
  timeWait = timeAnimationWait + timeToStart;
  if (auto* label = textStepWait.Get()) label->Object().SetActive(false);
}

void GameController::IncreaseScoreBy(int value) {
  score += value;
  // Stores the running score at 100, 500, 900 and so on. Steps of 1 meet each of these values; a
  // larger step can jump over one, and SaveScores still writes the final score.
  if (score % 400 == 100) round_data::SetConfigInt(GameConfigKeys::CurrentScore, score);
  if (increaseScoreSound && feedback) feedback->PlaySoundPoint();
}

void GameController::ChangeGameValues() {
  if (gameValues) gameValues->speedPlayer.ChangeValue();
}

void GameController::GameOver() {
  ++gameOverCount_;
  isPlay = false;
  RoundInputs::RoundOver();
  SaveScores();
  if (changeSceneWithDelay) {
    changeSceneWithDelay(gameOverSceneName);
  } else {
    // The callback holds its own copy of the name, so a later change to gameOverSceneName does not
    // redirect a change already scheduled.
    std::string scene = gameOverSceneName;
    Invoke("ChangeScene", sceneChangeDelay, [this, scene] { GetWorld().LoadScene(scene); });
  }
  if (feedback) feedback->PlayMenuMusic();
}

void GameController::SaveScores() {
  round_data::SetConfigInt(GameConfigKeys::CurrentScore, score);
  std::optional<int> best = round_data::GetConfigInt(GameConfigKeys::HighScore);
  // An empty read leaves the high score untouched, and so does a tie.
  if (best && *best < score) round_data::SetConfigInt(GameConfigKeys::HighScore, score);
}

void GameController::PauseOn() {
  if (!isPlay) return;
  isPlay = false;
  // Remembers that the pause is what stopped play, so PauseOff cannot start a round that was still
  // counting in or held by the offer.
  isWaitOnPause = true;
}

void GameController::PauseOff() {
  if (!isWaitOnPause) return;
  isPlay = true;
  isWaitOnPause = false;
}

void GameController::AskTheUsertoContinue(bool value) {
  // Must be set before the routine starts, because its loop runs only while timerAD is true.
  timerAD = true;
  engine::Time::SetTimeScale(0);
  if (auto* t = questionOVKText.Get()) t->text = std::to_string(paypreOVKtoContiune) + " preOVK";
  if (auto* panel = payorMenuPanel.Get()) panel->SetActive(value);
  if (auto* t = payValueText.Get()) t->text = std::to_string(paypreOVKtoContiune);
  if (auto* t = youAreBrokeText.Get()) t->text.clear();
  // Ends an earlier countdown first; two at once would each take a second off the same
  // timerADCount.
  StopRoutine(countdown_);
  countdown_ = StartRoutine(OfferCountdown());
}

engine::Routine GameController::OfferCountdown() {
  // Real time: the offer runs while the game stands still.
  while (timerAD) {
    // Counts before showing: from 15 the label reads 14 first and 01 last, so the offer lasts 14
    // real seconds.
    timerADCount -= 1;
    minutes = std::floor(timerADCount / 60);
    seconds = std::floor(std::fmod(timerADCount, 60.0f));
    milliseconds = std::fmod(timerADCount, 1.0f) * 100;
    if (auto* t = timerForADText.Get()) t->text = fmt::format("{:02}", static_cast<int>(seconds));
    co_await engine::RealSeconds(1);
    if (!timerAD) co_return;  // TimerAdOff: ends without timing out
    if (timerADCount <= 1) {
      // A payment on its way decides first: a player is never charged for a continue that timed
      // out while the booking was being answered (a success stops this routine).
      co_await engine::Until([this] { return !payingToContinue_; });
      // A refused payment clears payingToContinue_ but leaves timerAD set, so an offer already
      // waiting here times out at once.
      if (!timerAD) co_return;
      OfferTimedOut();
      co_return;
    }
  }
}

void GameController::StopTimerADIsOn() {
  timerAD = false;
  // Refills the count for the next offer, which AskTheUsertoContinue does not do itself.
  timerADCount = timerADCountStabil;
  StopRoutine(countdown_);
  countdown_ = {};
}

void GameController::TimerAdOff() {
  // The routine notices this only after its current one-second wait, and the count is not
  // refilled.
  timerAD = false;
}

void GameController::UserDoesnotWantstoPay() {
  if (!RoundInputs::Route(RoundEvent::Decline)) DeclineOffer();
}

void GameController::DeclineOffer() {
  StopTimerADIsOn();
  // Comes before GameOver, whose own delayed scene change counts scaled time and would never fall
  // due at 0.
  engine::Time::SetTimeScale(1);
  if (auto* panel = payorMenuPanel.Get()) panel->SetActive(false);
  GameOver();
  if (playerController) playerController->Kill();
}

void CountInDriver::EveryFrame() {
  if (!controller) return;
  controller->TryToChangeTextWait();
  controller->TryToStartGame();
  if (!controller->isWaitToStart) SetEnabled(false);
}

}  // namespace game
