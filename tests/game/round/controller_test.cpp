/*
 * Runs whole rounds and checks how GameController scores, counts in, pauses, saves and ends. Each
 * test builds a RoundWorld, calls Start, then either advances virtual time or calls the controller
 * directly. Results are read from the controller's public fields and from the stored round values
 * through Config. Tests that are not about the count-in switch it off, so that play begins without
 * a wait.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "game/data/game_config_keys.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/round_data.h"
#include "round_world.h"

namespace {

using round_test::RoundWorld;

// A missing value reads as -1, which differs from every score expected here, so an absent entry
// fails the comparison.
int Config(std::string_view key) {
  return game::round_data::GetConfigInt(key).value_or(-1);
}

game::RoundSettings NoCountIn() {
  game::RoundSettings s;
  s.countIn = false;
  s.background = false;
  return s;
}

TEST(GameControllerTest, ScoreCheckpointsWriteTheCurrentScore) {
  RoundWorld w(NoCountIn());
  w.Start();
  // A negative start value cannot be mistaken for a score, so the first write is noticed as a
  // change.
  game::round_data::SetConfigInt(GameConfigKeys::CurrentScore, -5);
  std::vector<int> written;
  int last = -5;
  // Adding one point at a time and reading the store after each call catches the exact score at
  // which a write happened. No frames run in between, so only these calls raise the score.
  for (int i = 0; i < 900; ++i) {
    w.round.controller->IncreaseScoreBy(1);
    if (int now = Config(GameConfigKeys::CurrentScore); now != last) written.push_back(last = now);
  }
  EXPECT_EQ(written, (std::vector<int>{100, 500, 900}));
}

TEST(GameControllerTest, PerFrameCountInShowsThreeTwoOneAndStartsPlayAfterNineTenths) {
  RoundWorld w;
  w.Start();
  engine::Text* label = w.round.controller->textStepWait.Get();
  ASSERT_EQ(label, nullptr);  // the assembly has no HUD; give the controller a label of its own
  engine::SceneObject& labelObject = w.world.CreateObject("TextStepWait");
  auto& text = labelObject.AddComponent<engine::Text>();
  w.round.controller->textStepWait = &text;

  std::vector<std::pair<std::string, double>> shown;
  double playAt = -1;
  // The limit of 90 frames, 1.5 s, ends the loop even if play never starts; it is expected at 0.9
  // s.
  for (int frame = 0; frame < 90 && playAt < 0; ++frame) {
    w.Frames(1);
    // What the player sees: the label while it is still shown.
    const bool visible = labelObject.ActiveSelf();
    // Records the first non-empty text and after that only changes, so a digit shown for many
    // frames gives one entry with the time it appeared.
    if (visible && (shown.empty() ? !text.text.empty() : text.text != shown.back().first))
      shown.emplace_back(text.text, w.world.Time().time);
    if (w.round.controller->isPlay) playAt = w.world.Time().time;
  }
  ASSERT_EQ(shown.size(), 3u);
  const double frame = 1.0 / 60;
  EXPECT_EQ(shown[0].first, "3");
  EXPECT_NEAR(shown[0].second, 0.25, frame * 1.5);
  EXPECT_EQ(shown[1].first, "2");
  // The digits share the 0.65 s between 0.25 and 0.9 equally, so they appear at about 0.25, 0.467
  // and 0.683 s. The tolerance of one and a half frames allows for changes landing on frame
  // boundaries.
  EXPECT_NEAR(shown[1].second, 0.25 + 0.65 / 3, frame * 1.5);
  EXPECT_EQ(shown[2].first, "1");
  EXPECT_NEAR(shown[2].second, 0.25 + 2 * 0.65 / 3, frame * 1.5);
  EXPECT_NEAR(playAt, 0.9, frame * 1.5);
  EXPECT_FALSE(labelObject.ActiveSelf());
  EXPECT_FALSE(w.round.controller->isWaitToStart);
}

TEST(GameControllerTest, PauseDuringTheCountInHoldsItAndDoesNotStartPlayOnResume) {
  RoundWorld w;
  w.Start();
  auto& pause = w.round.controller->Object().AddComponent<game::PauseController>();
  pause.gameController = w.round.controller;
  // At 0.3 s the first digit is up, since the next one is due only at about 0.467 s.
  w.Seconds(0.3);
  const int digit = w.round.controller->showNumber;
  pause.PauseBegin();
  w.Seconds(3);
  EXPECT_EQ(w.round.controller->showNumber, digit);
  EXPECT_FALSE(w.round.controller->isPlay);
  // The flag marks a pause that interrupted play. Play had not begun, so it stays clear and
  // PauseEnd must not set isPlay.
  EXPECT_FALSE(w.round.controller->isWaitOnPause);
  pause.PauseEnd();
  w.Frames(1);
  EXPECT_FALSE(w.round.controller->isPlay);
  // The time before the pause still counts: 0.3 + 0.7 s and one frame pass the 0.9 s needed,
  // whereas a count-in started afresh would not be finished.
  w.Seconds(0.7);
  EXPECT_TRUE(w.round.controller->isPlay);
}

TEST(GameControllerTest, ARoundStoppedAndResumedScoresAtOnceThenByThePeriod) {
  RoundWorld w(NoCountIn());
  w.Start();
  w.Seconds(1.01);
  game::GameController& c = *w.round.controller;
  const int before = c.score;
  EXPECT_EQ(before, 2);
  c.isPlay = false;
  w.Seconds(2);
  EXPECT_EQ(c.score, before);
  c.isPlay = true;
  const double resumed = w.world.Time().fixedTime;
  // A frame need not contain a physics step, so frames run until fixedTime moves.
  while (w.world.Time().fixedTime == resumed)
    w.Frames(1);  // the first physics step of play
  EXPECT_EQ(c.score, before + 1);
  w.Seconds(0.4);
  EXPECT_EQ(c.score, before + 1);
  // The next point is due between 0.4 and 0.55 s after the one given on resuming.
  w.Seconds(0.15);
  EXPECT_EQ(c.score, before + 2);
}

TEST(GameControllerTest, SavedBestScoreOnlyGrows) {
  RoundWorld w(NoCountIn());
  w.Start();
  game::round_data::SetConfigInt(GameConfigKeys::HighScore, 50);
  game::GameController& c = *w.round.controller;
  c.score = 50;
  c.SaveScores();
  EXPECT_EQ(Config(GameConfigKeys::HighScore), 50);
  // A lower score leaves the best one alone but still replaces the current one.
  c.score = 40;
  c.SaveScores();
  EXPECT_EQ(Config(GameConfigKeys::HighScore), 50);
  EXPECT_EQ(Config(GameConfigKeys::CurrentScore), 40);
  c.score = 51;
  c.SaveScores();
  EXPECT_EQ(Config(GameConfigKeys::HighScore), 51);
}

TEST(GameControllerTest, GameOverSavesStopsAndOpensTheGameOverSceneAfterItsDelay) {
  RoundWorld w(NoCountIn());
  w.Start();
  w.Seconds(1);
  game::GameController& c = *w.round.controller;
  // Set directly, so the stored 321 can only come from the save that GameOver makes.
  c.score = 321;
  c.GameOver();
  EXPECT_FALSE(c.isPlay);
  EXPECT_EQ(Config(GameConfigKeys::CurrentScore), 321);
  EXPECT_EQ(w.feedback.menuMusic, 1);
  // Brackets the delay: the old scene is still active after 0.8 s and gone by 0.9 s.
  w.Seconds(0.8);
  EXPECT_EQ(w.world.ActiveScene().Name(), "GameScene");
  w.Seconds(0.1);
  EXPECT_EQ(w.world.ActiveScene().Name(), "GameOverScene");
}

TEST(GameControllerTest, PauseFlagsOnlyPairUp) {
  RoundWorld w(NoCountIn());
  w.Start();
  game::GameController& c = *w.round.controller;
  c.PauseOff();  // no pause before: nothing changes
  EXPECT_TRUE(c.isPlay);
  c.isPlay = false;
  c.PauseOn();  // not playing: nothing to pause
  EXPECT_FALSE(c.isWaitOnPause);
  c.PauseOff();
  EXPECT_FALSE(c.isPlay);
  c.isPlay = true;
  c.PauseOn();
  EXPECT_FALSE(c.isPlay);
  EXPECT_TRUE(c.isWaitOnPause);
  c.PauseOff();
  EXPECT_TRUE(c.isPlay);
}

TEST(GameControllerTest, DifficultyAdvancesDuringTheCountIn) {
  RoundWorld w;
  w.Start();
  w.round.controller->timeToStart = 5;  // a long count-in
  w.Seconds(1.5);
  EXPECT_FALSE(w.round.controller->isPlay);
  const game::GameValue start = game::RoundSettings{}.tuning.speedPlayer;
  // One step adds the given percentage of the starting value; a value of 2 with 10 percent would
  // become 2.2.
  EXPECT_FLOAT_EQ(w.round.values->speedPlayer.value,
                  start.value + start.value / 100 * start.valueChangeByPercent);  // one step
}

}  // namespace
