#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/data/game_config_keys.h"
#include "game/round/buffs_controller.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "round_world.h"

namespace {

using round_test::RoundWorld;

// A round in play from the first step whose spawner stays idle, so tests place objects themselves.
game::RoundSettings Quiet() {
  game::RoundSettings s;
  s.countIn = false;
  s.background = false;
  s.tuning.generationStartPosition = -100000;
  return s;
}

int Config(std::string_view key) {
  return game::round_data::GetConfigInt(key).value_or(-1);
}

// Places a pooled object just below the character, on its path. (An enemy copy out for the first
// time picks its own x on its first frame, so it is put back on the path after that frame.)
engine::SceneObject* PlaceAhead(RoundWorld& w, const char* key, float below = 0.8f) {
  auto ahead = [&] {
    const engine::Vec3 p = w.round.player->transform.Position();
    const float dx = w.round.playerController->isMovingLeft ? below : -below;
    return engine::Vec3{p.x + dx, p.y - below, 0};
  };
  engine::SceneObject* object = w.round.pool->Instantiate(key, ahead(), engine::Quat::Identity());
  if (object && object->CompareTag("Enemy")) {
    w.Frames(1);
    object->transform.SetPosition(ahead());
  }
  return object;
}

TEST(PlayerControllerTest, TurnsExactlyWhenItsCentrePassesTheScreenEdge) {
  RoundWorld w(Quiet());
  w.Start();
  w.Frames(1);
  game::PlayerController& pc = *w.round.playerController;
  const float edge = 5.0f * 540.0f / 960.0f;
  ASSERT_NEAR(pc.positionXBorderRight + pc.width / 2, edge, 1e-5f);
  ASSERT_TRUE(pc.isMovingLeft);
  const int switches = w.feedback.switches;

  w.round.player->transform.SetPosition({pc.positionXBorderRight + pc.width / 2, 0, 0});
  pc.Move();
  EXPECT_TRUE(pc.isMovingLeft);
  EXPECT_EQ(w.feedback.switches, switches);

  w.round.player->transform.SetPosition(
      {std::nextafter(pc.positionXBorderRight + pc.width / 2, 10.0f), 0, 0});
  pc.Move();
  EXPECT_FALSE(pc.isMovingLeft);
  EXPECT_EQ(w.feedback.switches, switches + 1);
  EXPECT_TRUE(pc.spriteRenderer->flipX);
  const float speed = Quiet().tuning.speedPlayer.value;  // no difficulty step yet
  EXPECT_EQ(pc.rigidbody2D->Velocity(), (engine::Vec2{-speed, -speed}));
}

TEST(PlayerControllerTest, RunningRoundBouncesBetweenTheEdges) {
  RoundWorld w(Quiet());
  w.Start();
  float lowest = 0, highest = 0;
  for (int i = 0; i < 600; ++i) {
    w.Frames(1);
    const float x = w.round.player->transform.Position().x;
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
  }
  const float edge = 5.0f * 540.0f / 960.0f;
  EXPECT_GT(highest, edge);
  EXPECT_LT(highest, edge + 0.2f);
  EXPECT_LT(lowest, -edge);
  EXPECT_GT(lowest, -edge - 0.2f);
}

TEST(PlayerControllerTest, TapsTurnOnlyWhilePlaying) {
  RoundWorld w;
  w.Start();
  w.Frames(5);  // counting in
  game::PlayerController& pc = *w.round.playerController;
  pc.Movement();
  EXPECT_TRUE(pc.isMovingLeft);
  w.Seconds(1);  // playing
  pc.Movement();
  EXPECT_FALSE(pc.isMovingLeft);

  auto& pause = w.round.controller->Object().AddComponent<game::PauseController>();
  pause.gameController = w.round.controller;
  pause.PauseBegin();
  pc.Movement();
  EXPECT_FALSE(pc.isMovingLeft);
  pause.PauseEnd();

  engine::SceneObject& panel = w.world.CreateObject("PayOrMenuPanel");
  pc.payorMenuPanel = &panel;
  pc.Movement();
  EXPECT_FALSE(pc.isMovingLeft);
  panel.SetActive(false);
  pc.Movement();
  EXPECT_TRUE(pc.isMovingLeft);
}

TEST(PlayerControllerTest, CollectingCountsIntoTheRoundsEntries) {
  RoundWorld w(Quiet());
  w.Start();
  w.Frames(1);
  // The clones' first frames run after the character's, so the coins of a round start at 0.
  EXPECT_EQ(Config(GameConfigKeys::CollectedEXP), 0);
  EXPECT_EQ(Config(GameConfigKeys::CollectedCoin), 1);
  const std::pair<const char*, std::string_view> kinds[] = {{"Coin", GameConfigKeys::CollectedEXP},
                                                            {"preOVK", GameConfigKeys::CollectedCoin}};
  for (const auto& [key, entry] : kinds) {
    SCOPED_TRACE(key);
    for (int n = 1; n <= 2; ++n) {
      const size_t idle = w.round.pool->IdleCount(key);
      ASSERT_NE(PlaceAhead(w, key), nullptr);
      w.Seconds(0.6);
      EXPECT_EQ(Config(entry), n);
      EXPECT_EQ(w.round.pool->IdleCount(key), idle);  // back in the pool for the next spawn
    }
  }
  EXPECT_EQ(w.round.playerController->lastGameCoin, 2);
  EXPECT_EQ(w.round.playerController->lastGamepreOVK, 2);
  EXPECT_TRUE(w.round.controller->isPlay);
}

TEST(PlayerControllerTest, AProtectedCharacterSmashesTheEnemyAndPlayGoesOn) {
  RoundWorld w(Quiet());
  w.Start();
  w.Frames(1);
  w.round.buffs->buffClonePlayer = false;
  const size_t idle = w.round.pool->IdleCount("Enemy2");
  ASSERT_NE(PlaceAhead(w, "Enemy2"), nullptr);
  EXPECT_EQ(w.round.pool->IdleCount("Enemy2"), idle - 1);
  w.Seconds(0.6);
  EXPECT_TRUE(w.round.controller->isPlay);
  EXPECT_EQ(w.round.pool->IdleCount("Enemy2"), idle);
  EXPECT_EQ(w.feedback.smash1, 1);
  EXPECT_FALSE(w.round.playerController->AwaitingBalance());
}

TEST(PlayerControllerTest, FatalContactStopsTheRoundAndWithoutABalanceDecidesOnZero) {
  RoundWorld w(Quiet());
  w.Start();
  w.Frames(1);
  ASSERT_NE(PlaceAhead(w, "Enemy1"), nullptr);
  w.Seconds(0.6);
  game::GameController& c = *w.round.controller;
  EXPECT_FALSE(c.isPlay);
  EXPECT_EQ(w.feedback.smash2, 1);
  ASSERT_EQ(w.feedback.haptics.size(), 1u);
  EXPECT_EQ(w.feedback.haptics[0], game::RoundHaptic::Warning);
  EXPECT_TRUE(w.round.playerController->AwaitingBalance());
  const engine::Vec3 stoppedAt = w.round.player->transform.Position();
  w.Seconds(4);
  EXPECT_EQ(w.round.player->transform.Position(), stoppedAt);
  EXPECT_FALSE(c.timerAD);
  w.Seconds(1.1);
  // No ad watched yet: the offer opens even with nothing to pay with.
  EXPECT_TRUE(c.timerAD);
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  // Its countdown runs on real time and ends the round 14 s later.
  w.Seconds(13.5);
  EXPECT_EQ(c.GameOverCount(), 0);
  w.Seconds(0.6);
  EXPECT_EQ(c.GameOverCount(), 1);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  w.Seconds(1);  // the round's scene ends here
  EXPECT_EQ(w.world.ActiveScene().Name(), "GameOverScene");
}

TEST(PlayerControllerTest, AfterAnAdABalanceBelowThePriceEndsTheRoundAtOnce) {
  RoundWorld w(Quiet());
  w.Start();
  w.Frames(1);
  game::GameController& c = *w.round.controller;
  c.watchedAD = 1;
  c.paypreOVKtoContiune = 2;
  ASSERT_NE(PlaceAhead(w, "Enemy1"), nullptr);
  w.Seconds(0.6);
  ASSERT_TRUE(w.round.playerController->AwaitingBalance());
  w.round.playerController->OnBalance(1);
  EXPECT_FALSE(c.timerAD);
  EXPECT_EQ(c.GameOverCount(), 2);  // the decline ends it, and so does the explosion after it
  // A late answer changes nothing any more.
  w.round.playerController->OnBalance(5);
  w.Seconds(0.5);
  EXPECT_EQ(c.GameOverCount(), 2);
  EXPECT_FALSE(c.timerAD);
}

TEST(PlayerControllerTest, AfterAnAdEnoughCoinsStillOpenTheOffer) {
  RoundWorld w(Quiet());
  w.Start();
  w.Frames(1);
  game::GameController& c = *w.round.controller;
  c.watchedAD = 1;
  ASSERT_NE(PlaceAhead(w, "Enemy1"), nullptr);
  w.Seconds(0.6);
  w.round.playerController->OnBalance(1);
  EXPECT_TRUE(c.timerAD);
  EXPECT_EQ(c.GameOverCount(), 0);
}

}  // namespace
