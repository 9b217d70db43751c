// The two-player round controller and its actors on the virtual clock: entry price and reward,
// the pause on real time, the result panels, skins, spawning and pickups.
#include <gtest/gtest.h>

#include "engine/core/template.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/content/art/art_keys.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/camera_controller_multiplayer.h"
#include "game/multiplayer/coin_controller_multiplayer.h"
#include "game/multiplayer/generator_multiplayer.h"
#include "game/multiplayer/network_templates.h"
#include "game/multiplayer/player_controller_multiplayer.h"
#include "match_world.h"

namespace {

using match_test::MatchWorld;

// Balance as the match leaves it in the prefs. MatchWorld stores a start value first, so the
// default of 0 stands in only for a missing key.
int Coin() {
  return engine::Prefs::GetInt("coin", 0);
}

// Another copy of the character, as the rival's arrives from the room service.
engine::SceneObject& RivalCopy(MatchWorld& w, engine::Vec3 at = {0, 9, 0}) {
  // Built straight from the network template, so it works without a room. The default spot is
  // where the local character starts too; tests that need the two apart pass {0, -20, 0}.
  return w.world.Instantiate(*game::NetworkTemplate(game::match_names::kPlayerPath), at,
                             engine::Quat::Identity());
}

// The price is one coin and there is no floor: 0 becomes -1, 3 becomes 2.
TEST(MatchTest, EnteringTakesTheEntryPriceEvenFromAnEmptyBalance) {
  for (auto [start, after] : {std::pair{0, -1}, std::pair{3, 2}}) {
    MatchWorld w(MatchWorld::Quiet(), start);
    EXPECT_EQ(Coin(), after);
    // The prefs are wiped before the match loads, so reading 0 and not the fallback -9 proves that
    // entering the match wrote the key.
    EXPECT_EQ(engine::Prefs::GetInt("scoreResult", -9), 0);
    EXPECT_TRUE(w.Controller().isPlay);
  }
}

// Loading takes the first coin, 5 to 4. Each switch off and on of the controller then takes one
// more, 4 to 3 to 2, while the character made at load is reused.
TEST(MatchTest, EveryActivationPaysTheEntryPriceButMakesNoSecondCharacter) {
  MatchWorld w(MatchWorld::EmptyField(), 5);
  EXPECT_EQ(Coin(), 4);
  engine::SceneObject& controller = w.Controller().Object();
  for (int after : {3, 2}) {
    controller.SetActive(false);
    controller.SetActive(true);
    w.Frames(1);
    EXPECT_EQ(Coin(), after);
    EXPECT_EQ(w.Tagged("Player"), 1);
  }
}

TEST(MatchTest, TheLocalCharacterStartsTurnedRoundInOpaqueWhiteAndIsWiredFromItsChildren) {
  // Loading is put off because the MatchWorld constructor clears the prefs: the skin has to be
  // stored after it and before Load().
  MatchWorld w(MatchWorld::Quiet(), 0, false);
  engine::Prefs::SetInt("currentSkin", 3);  // the rival sees it; this screen shows the template's look
  w.Load();
  engine::SceneObject* player = w.Controller().LocalPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->Name(), "Player");
  EXPECT_EQ(player->Tag(), "Player");
  const auto* sprite = player->GetComponent<engine::SpriteRenderer>();
  EXPECT_EQ(sprite->color, engine::Color::White());
  EXPECT_EQ(sprite->sprite, game::art::keys::Character(0, 0));
  EXPECT_FLOAT_EQ(player->transform.Position().x, 0);
  // Load() already runs one frame, so the height is compared with some slack around the start at
  // 9.
  EXPECT_NEAR(player->transform.Position().y, 9, 0.2);
  EXPECT_TRUE(player->transform.Rotation().MirrorsX());
  EXPECT_NEAR(player->transform.EulerZ(), 0, 1e-3);
  w.Seconds(2);  // the body moves it without undoing the turn
  EXPECT_TRUE(player->transform.Rotation().MirrorsX());
  EXPECT_NEAR(player->transform.EulerZ(), 0, 1e-3);
  EXPECT_EQ(w.match.generator->player.Get(), player);
  EXPECT_EQ(w.match.cameraController->target.Get(), player);
  game::BuffsControllerMultiplayer& buffs = *w.match.buffs;
  // These lookups go by child index, so reordering the children of the player template breaks the
  // wiring checked here: child 2 carries the destroy buff, child 3 the clones.
  EXPECT_EQ(buffs.BuffDestroyTrigger.Get(), player->Child(2).GetComponent<engine::CapsuleCollider2D>());
  EXPECT_EQ(buffs.BuffDestroyAnimator.Get(), player->Child(2).Child(0).GetComponent<engine::Animator>());
  EXPECT_EQ(buffs.clone03.Get(), &player->Child(3).Child(2));
  EXPECT_EQ(buffs.clone01->Tag(), "Clone");
  EXPECT_EQ(w.Controller().playerControllerMultiplayer,
            player->GetComponent<game::PlayerControllerMultiplayer>());
  EXPECT_EQ(w.sounds->gameMusic, 1);
}

TEST(MatchTest, TheScoreGrowsTwiceASecondOnlyWhilePlaying) {
  MatchWorld w(MatchWorld::EmptyField());
  w.Seconds(3);
  // Three seconds at two points each give 6; the slack of one covers a tick falling just on either
  // side of the end.
  EXPECT_NEAR(w.Controller().score, 6, 1);
  w.Controller().isPlay = false;
  const int stopped = w.Controller().score;
  w.Seconds(2);
  EXPECT_EQ(w.Controller().score, stopped);
}

TEST(MatchTest, APauseShowsFiveToOneOnRealTimeWhileTheClockStands) {
  MatchWorld w(MatchWorld::EmptyField());
  w.Controller().PauseToAll();  // no room: the pause still happens here
  EXPECT_FALSE(w.Controller().isPlay);
  EXPECT_TRUE(w.pauseCanvas->ActiveSelf());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
  // The first label is read at once, before any frame runs, so the countdown must write "00:05" as
  // the pause starts and not on its first tick.
  std::vector<std::string> shown{w.pauseLabel->text};
  const int score = w.Controller().score;
  // The half second keeps every later reading away from the moment the label changes: they fall at
  // 1.5, 2.5, 3.5 and 4.5 seconds.
  w.Seconds(0.5);  // halfway through each real second
  for (int second = 1; second < 5; ++second) {
    w.Seconds(1);
    shown.push_back(w.pauseLabel->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"00:05", "00:04", "00:03", "00:02", "00:01"}));
  EXPECT_EQ(w.Controller().score, score);  // scaled time stood still
  EXPECT_TRUE(w.Controller().isWaitOnPause);
  // 4.5 + 0.6 = 5.1 seconds since the pause began, just past its five, so play resumes by itself
  // with the clock running.
  w.Seconds(0.6);
  EXPECT_TRUE(w.Controller().isPlay);
  EXPECT_FALSE(w.pauseCanvas->ActiveSelf());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
  // The counter is back at its full value, ready for the next pause.
  EXPECT_FLOAT_EQ(w.Controller().timerForPause, 5);
}

// Both calls work on the same countdown. The pause is still on at 1.5 seconds and over by 2.1,
// while a single one is still on at 4.5.
TEST(MatchTest, BothPausesPressedCountDownTwiceAsFast) {
  MatchWorld w(MatchWorld::EmptyField());
  w.Controller().PauseOn();
  w.Controller().PauseOn();  // the rival's arrives too
  w.Seconds(1.5);
  EXPECT_TRUE(w.Controller().isWaitOnPause);
  w.Seconds(0.6);
  EXPECT_TRUE(w.Controller().isPlay);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
  // A countdown left running would show up in this time by stopping play once more.
  w.Seconds(3);  // no ticker is left to pause again
  EXPECT_TRUE(w.Controller().isPlay);
}

// Once the result is in, PauseOn() still shows the canvas and stops the clock, but does not enter
// the waiting state. Seven seconds is longer than a normal pause, so nothing but PauseOff() lifts
// it, and even that does not bring play back.
TEST(MatchTest, APauseAfterTheResultHoldsUntilAButtonEndsIt) {
  MatchWorld w(MatchWorld::EmptyField());
  w.Controller().GameOverLosePanel();
  w.Controller().PauseOn();
  EXPECT_FALSE(w.Controller().isWaitOnPause);
  w.Seconds(7);
  EXPECT_TRUE(w.pauseCanvas->ActiveSelf());
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
  w.Controller().PauseOff();
  EXPECT_FALSE(w.pauseCanvas->ActiveSelf());
  EXPECT_FALSE(w.Controller().isPlay);
}

TEST(MatchTest, ThePauseButtonRestsFifteenRealSeconds) {
  MatchWorld w(MatchWorld::EmptyField());
  w.Controller().StartPauseCooldown();
  EXPECT_FALSE(w.pauseButton->interactable);
  engine::Time::SetTimeScale(0);  // the pause itself does not hold the cooldown
  // 14.5 and then 15.5 seconds bracket the fifteen-second rest, without depending on the exact
  // frame that ends it.
  w.Seconds(14.5);
  EXPECT_FALSE(w.pauseButton->interactable);
  w.Seconds(1);
  EXPECT_TRUE(w.pauseButton->interactable);
  EXPECT_FLOAT_EQ(w.Controller().timerForPauseCooldown, 15);
}

// The balance goes from 4 to 3 on entry, stays at 3 on the loss and returns to 4 on the win. The
// earlier loss does not block the win call.
TEST(MatchTest, LosingShowsTheLosePanelAndWinningPaysOneCoin) {
  MatchWorld w(MatchWorld::EmptyField(), 4);
  ASSERT_EQ(Coin(), 3);
  w.Controller().GameOverLosePanel();
  EXPECT_TRUE(w.losePanel->ActiveSelf());
  EXPECT_FALSE(w.Controller().isPlay);
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
  EXPECT_EQ(Coin(), 3);
  const int coinSounds = w.sounds->coins;
  w.Controller().GameOverWinPanel();  // both died at once: both panels, and the reward
  EXPECT_TRUE(w.winPanel->ActiveSelf());
  EXPECT_EQ(Coin(), 4);
  EXPECT_EQ(w.sounds->coins, coinSounds + 1);
}

TEST(MatchTest, AnEnemyKillsTheLocalCharacterButNotTheRivalsCopy) {
  MatchWorld w(MatchWorld::EmptyField());
  // Far below the local character, so the first enemy can touch only the copy.
  engine::SceneObject& rival = RivalCopy(w, {0, -20, 0});
  const auto* enemyTemplate = game::NetworkTemplate("NetworkObjects/Enemy1");
  engine::SceneObject& near =
      w.world.Instantiate(*enemyTemplate, rival.transform.Position(), engine::Quat::Identity());
  w.Frames(1);
  // Sets the enemy on the copy again, whatever the first frame did to either position, so the
  // overlap is certain before play is checked.
  near.transform.SetPosition(rival.transform.Position());
  w.Frames(3);
  EXPECT_TRUE(w.Controller().isPlay);
  // The same template on the local character ends the round, which shows that the enemy above was
  // able to kill and was held back only by whose character it met.
  engine::SceneObject& enemy = w.world.Instantiate(
      *enemyTemplate, w.Controller().LocalPlayer()->transform.Position(), engine::Quat::Identity());
  w.Frames(1);
  enemy.transform.SetPosition(w.Controller().LocalPlayer()->transform.Position());
  w.Frames(2);
  EXPECT_FALSE(w.Controller().isPlay);
  EXPECT_TRUE(w.losePanel->ActiveSelf());
  EXPECT_GE(w.sounds->smash2, 1);
}

// A skin index can come before the character it belongs to. It is held as pending and put on once
// the copy has appeared and a frame has run.
TEST(MatchTest, TheRivalsSkinIsAppliedWhenItsCopyIsThereAndBadIndicesAreIgnored) {
  MatchWorld w(MatchWorld::EmptyField());
  w.Controller().SendSpriteToEnemy(3);  // before the rival's copy arrived: kept
  EXPECT_EQ(w.Controller().PendingOpponentSkin(), 3);
  engine::SceneObject& rival = RivalCopy(w);
  w.Frames(1);
  EXPECT_EQ(w.Controller().Opponent(), &rival);
  EXPECT_EQ(rival.GetComponent<engine::SpriteRenderer>()->sprite, game::art::keys::Character(3, 0));
  EXPECT_LT(rival.GetComponent<engine::SpriteRenderer>()->color.a, 1);  // the rival stays see-through
  // One index beyond the list and one below zero: both must leave skin 3 in place, and a later
  // valid index must still be accepted.
  w.Controller().SendSpriteToEnemy(99);
  w.Controller().SendSpriteToEnemy(-1);
  EXPECT_EQ(rival.GetComponent<engine::SpriteRenderer>()->sprite, game::art::keys::Character(3, 0));
  w.Controller().SendSpriteToEnemy(1);
  EXPECT_EQ(rival.GetComponent<engine::SpriteRenderer>()->sprite, game::art::keys::Character(1, 0));
}

// Both characters start out moving left. The turn comes with the full press, not with the pointer
// going down, and the copy keeps its direction although it has the same component.
TEST(MatchTest, ATapTurnsOnlyTheLocalCharacter) {
  MatchWorld w(MatchWorld::EmptyField());
  engine::SceneObject& rival = RivalCopy(w, {0, -20, 0});
  w.Frames(1);
  auto* mine = w.Controller().playerControllerMultiplayer;
  auto* theirs = rival.GetComponent<game::PlayerControllerMultiplayer>();
  w.movement->onPointerDown.Invoke();  // the press alone does not turn
  EXPECT_TRUE(mine->isMovingLeft);
  w.movement->Press();
  EXPECT_FALSE(mine->isMovingLeft);
  EXPECT_TRUE(theirs->isMovingLeft);
  EXPECT_EQ(w.sounds->switches, 1);
}

// The rig stands at cameraStartY and the camera's local position holds the displacement from the
// start height of 9. A character at y = 5 would put the local y slightly above -4.
TEST(MatchTest, TheCameraShowsTheCharactersDisplacementSinceItsStartWithinItsRig) {
  MatchWorld w(MatchWorld::EmptyField());
  engine::SceneObject& camera = w.match.camera->Object();
  const game::MatchSettings settings;
  EXPECT_FLOAT_EQ(camera.transform.Position().y, settings.cameraStartY);
  w.Seconds(3);
  const engine::Vec3 p = w.Controller().LocalPlayer()->transform.Position();
  const engine::Vec3 local = camera.transform.LocalPosition();
  // The checks below mean little unless the character has really descended, so at least three
  // units are required first.
  ASSERT_LT(p.y, 9 - 3);
  EXPECT_FLOAT_EQ(local.x, 0);
  EXPECT_FLOAT_EQ(local.z, -10);
  // Catching up at ten times the frame time, it trails the descent by about speed / 10.
  EXPECT_NEAR(local.y, p.y - 9, 0.5);
  // Trailing a descent means staying above it, so the local y must be the greater of the two.
  EXPECT_GT(local.y, p.y - 9);
  EXPECT_NEAR(camera.transform.Position().y, settings.cameraStartY + local.y, 1e-4);
  // So the character stays on screen, near the top of the view.
  EXPECT_LT(p.y - camera.transform.Position().y, settings.cameraSize);
  w.Controller().isPlay = false;  // the camera holds while the round does not play
  w.Seconds(1);
  EXPECT_FLOAT_EQ(camera.transform.LocalPosition().y, local.y);
}

TEST(MatchTest, WithoutARoomTheSpawnerPlacesThreeEnemiesThenACoinBelowTheCharacter) {
  MatchWorld w;
  w.Seconds(3);
  EXPECT_TRUE(w.match.generator->SpawnsHere());
  // Three enemies and a coin make four, so more than four shows that the pattern went on into a
  // second round.
  EXPECT_GT(w.match.generator->Spawned(), 4);
  EXPECT_GE(w.Tagged("Enemy"), 3);
  EXPECT_GE(w.Tagged("Coin"), 1);
  // Taken after the run, at the character's present height: an enemy left above it would fail the
  // loop below.
  const float y = w.Controller().LocalPlayer()->transform.Position().y;
  std::vector<engine::SceneObject*> enemies;
  w.world.FindAllWithTag("Enemy", enemies);
  for (auto* e : enemies)
    EXPECT_LT(e->transform.Position().y, y);
}

// Entry leaves 4 of the 5 coins. Touching the coin removes it and raises only the round's count,
// so the balance stays at 4; the direct Collect() at the end makes it 5.
TEST(MatchTest, ACoinPickedUpLeavesTheBalanceAndCountsTheRound) {
  MatchWorld w(MatchWorld::EmptyField(), 5);
  const auto* coinTemplate = game::NetworkTemplate(game::match_names::kCoinPath);
  // Starts far below, out of reach, so the pickup happens only when the test moves the coin onto
  // the character.
  engine::SceneObject& coin = w.world.Instantiate(*coinTemplate, {0, -50, 0}, engine::Quat::Identity());
  w.Frames(1);
  coin.transform.SetPosition(w.Controller().LocalPlayer()->transform.Position());
  w.Frames(2);
  EXPECT_EQ(Coin(), 4);
  EXPECT_EQ(engine::Prefs::GetInt("TextCoinLastRound", 0), 1);
  EXPECT_EQ(w.Tagged("Coin"), 0);
  // Collect (for scene events) does add one.
  engine::SceneObject& other = w.world.Instantiate(*coinTemplate, {0, -50, 0}, engine::Quat::Identity());
  w.Frames(1);
  other.GetComponent<game::CoinControllerMultiplayer>()->Collect();
  EXPECT_EQ(Coin(), 5);
}

TEST(MatchTest, PassedEnemiesAndCoinsAreRemovedOnThisDevice) {
  MatchWorld w(MatchWorld::EmptyField());
  const engine::Vec3 at = w.Controller().LocalPlayer()->transform.Position();
  w.world.Instantiate(*game::NetworkTemplate("NetworkObjects/Enemy2"), at + engine::Vec3{0, -1.5f, 0},
                      engine::Quat::Identity());
  w.Frames(1);
  EXPECT_EQ(w.Tagged("Enemy"), 1);
  // The enemy was 1.5 below the start. Moving 8 down and 3 aside takes the character past it
  // without contact and leaves it 6.5 above, where it is removed.
  w.Controller().playerControllerMultiplayer->Object().transform.SetPosition(at + engine::Vec3{3, -8, 0});
  w.Frames(2);
  EXPECT_EQ(w.Tagged("Enemy"), 0);
}

}  // namespace
