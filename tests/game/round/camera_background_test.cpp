/*
 * Checks what the round's camera, background and pause components do to transforms, renderers and
 * the time scale. FramingTest sets up a bare world with one tagged orthographic camera; a test
 * adds the component it needs, runs virtual frames and reads the result. Settings and positions
 * must therefore be in place before the frames that should see them. The pause test needs a
 * running score, so it builds a complete round through RoundWorld instead.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "round_world.h"

namespace {

class FramingTest : public ::testing::Test {
 protected:
  // Runs after the members declared below are initialised, so world_ and physics_ already exist
  // here.
  FramingTest() {
    engine::Screen::SetSize(540, 960);
    world_.Scenes().Register("S", [](engine::World&) {});
    world_.LoadSceneNow("S");
    camera_ = &world_.CreateObject("Main Camera");
    camera_->SetTag("MainCamera");
    camera_->AddComponent<engine::Camera>().orthographicSize = 3;  // bounds: 1.6875 x 3
  }
  // The explicit size fixes the extent in world units that the tiling and scaling tests calculate
  // with.
  engine::SpriteRenderer& Sprite(engine::SceneObject& o, engine::Vec2 size) {
    auto& s = o.AddComponent<engine::SpriteRenderer>();
    s.sprite = "panel";
    s.drawMode = engine::SpriteDrawMode::Sliced;
    s.size = size;
    return s;
  }
  // Declaration order matters: world_ is built on clock_ and physics_ on world_, and they are
  // destroyed in reverse.
  engine::VirtualClock clock_;
  engine::World world_{clock_};
  engine::PhysicsWorld2D physics_{world_};
  engine::SceneObject* camera_ = nullptr;
};

TEST_F(FramingTest, CameraFollowsTheDescentOnlyAndCatchesUpByItsRate) {
  engine::SceneObject& target = world_.CreateObject("Target");
  auto& follow = camera_->AddComponent<game::CameraController>();
  follow.target = &target;
  world_.RunFrames(1);
  target.transform.SetPosition({2, -6, 0});
  world_.RunFrames(1);
  const engine::Vec3 after = camera_->transform.Position();
  EXPECT_EQ(after.x, 0);
  // A rate of 10 per second over a 1/60 s frame covers one sixth of the gap, so the first step
  // goes from 0 to -1.
  EXPECT_NEAR(after.y, -6 * 10.0f / 60, 1e-4f);
  world_.RunFor(3);
  EXPECT_EQ(camera_->transform.Position().x, 0);
  EXPECT_NEAR(camera_->transform.Position().y, -6, 1e-3f);
}

TEST_F(FramingTest, CameraWithNeitherAxisNeverMovesAndTheLockHoldsX) {
  engine::SceneObject& target = world_.CreateObject("Target");
  auto& follow = camera_->AddComponent<game::CameraController>();
  follow.target = &target;
  // With Y switched off and X off by default, as the previous test shows, no axis is left to
  // follow.
  follow.followByY = false;
  world_.RunFrames(1);
  target.transform.SetPosition({3, -3, 0});
  world_.RunFor(1);
  EXPECT_EQ(camera_->transform.Position(), (engine::Vec3{0, 0, 0}));

  follow.followByX = true;
  follow.followByY = true;
  // The target stands at x = 3 and X is now followed, so ending at exactly 0.5 shows that the lock
  // wins over the follower.
  camera_->AddComponent<game::VirtualCameraLocking>().m_XPosition = 0.5f;
  world_.RunFor(1);
  EXPECT_EQ(camera_->transform.Position().x, 0.5f);
  EXPECT_NEAR(camera_->transform.Position().y, -3, 0.01f);
}

TEST_F(FramingTest, LayersAreTiledAroundTheCameraAndRepeat) {
  engine::Screen::SetSize(540, 960);
  // The half-height becomes 5.33, so the view is 10.67 high and three tiles of height 4 (12 in
  // all) are enough to cover it.
  camera_->GetComponent<engine::Camera>()->orthographicSize = 3.0f * 960 / 540;  // bounds x 3
  engine::SceneObject& layer = world_.CreateObject("Stars");
  Sprite(layer, {4, 4});
  auto& loop = camera_->AddComponent<game::backgroundLoop>();
  loop.levels.push_back(&layer);
  camera_->transform.SetPosition({0, 4, 0});  // in the middle of the tiles: none repeats yet
  world_.RunFrames(1);
  ASSERT_NEAR(loop.screenBounds.x, 3, 1e-4f);
  const auto& tiles = loop.Tiles(0);
  ASSERT_EQ(tiles.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tiles[i]->Name(), "Stars" + std::to_string(i));
    EXPECT_EQ(tiles[i]->transform.Position().y, 4.0f * i);
  }
  EXPECT_EQ(layer.GetComponent<engine::SpriteRenderer>(), nullptr);  // only the tiles draw
  // Going down, the top tile moves below the bottom one.
  camera_->transform.SetPosition({0, -1, 0});
  // The tiles stood at 0, 4 and 8. One repeat takes the tile at 8 to one tile height under the
  // lowest, 0 - 4 = -4, and puts it at the front of the list, which stays ordered from bottom to
  // top.
  world_.RunFrames(1);
  EXPECT_EQ(loop.Tiles(0).front()->Name(), "Stars2");
  EXPECT_EQ(loop.Tiles(0).front()->transform.Position().y, -4.0f);
}

TEST_F(FramingTest, BackgroundPieceJumpsAheadEachTimeTheCharacterEnters) {
  engine::SceneObject& piece = world_.CreateObject("Piece");
  piece.transform.SetPosition({1, 0, 3});
  piece.AddComponent<engine::CircleCollider2D>(1.0f).SetIsTrigger(true);
  piece.AddComponent<game::BackgroundController>();
  engine::SceneObject& player = world_.CreateObject("Player");
  player.SetTag("Player");
  // Five units apart is well beyond the summed radii of 1.3, so the first frames pass without
  // contact.
  player.transform.SetPosition({1, 5, 0});
  auto& body = player.AddComponent<engine::Rigidbody2D>(engine::RigidbodyType2D::Kinematic);
  body.SetUseFullKinematicContacts(true);
  player.AddComponent<engine::CircleCollider2D>(0.3f);
  world_.RunFrames(2);
  player.transform.SetPosition({1, 0, 0});
  world_.RunFrames(3);
  // The piece drops by 90 and keeps its x, while its z goes from 3 to 0.
  EXPECT_EQ(piece.transform.Position(), (engine::Vec3{1, -90, 0}));
  // The jump itself separated the two circles, so meeting the piece at its new place counts as a
  // fresh enter and moves it another 90 down.
  player.transform.SetPosition({1, -90, 0});
  world_.RunFrames(3);
  EXPECT_EQ(piece.transform.Position(), (engine::Vec3{1, -180, 0}));
}

TEST_F(FramingTest, ASpriteAsLargeAsTheScreenIsScaledToOneOverTwoPointTwo) {
  engine::SceneObject& back = world_.CreateObject("Back");
  // Exactly the visible area: 3.375 wide (twice 1.6875) and 6 high (twice the orthographic size).
  Sprite(back, {3.0f * 540 / 960 * 2, 6});
  back.AddComponent<game::SpriteStretch>();
  world_.RunFrames(1);
  EXPECT_NEAR(back.transform.LocalScale().x, 1 / 2.2f, 1e-5f);
  EXPECT_NEAR(back.transform.LocalScale().y, 1 / 2.2f, 1e-5f);
}

TEST(PauseTest, PauseStopsARunningRoundAndTheAppGoingAwayPausesIt) {
  game::RoundSettings settings;
  settings.countIn = false;
  settings.background = false;
  round_test::RoundWorld w(settings);
  w.Start();
  engine::SceneObject& canvas = w.world.CreateObject("CanvasPause");
  canvas.SetActive(false);
  auto& pause = w.round.controller->Object().AddComponent<game::PauseController>();
  pause.gameController = w.round.controller;
  pause.playerController = w.round.playerController;
  pause.canvasPause = &canvas;
  w.Seconds(1);
  // Taken while the round runs, to compare with the score during the pause and after it.
  const int score = w.round.controller->score;
  // Only the application event is sent; PauseBegin is not called by the test, so the component has
  // to react by itself.
  w.world.SendAppPause(true);
  EXPECT_TRUE(canvas.ActiveSelf());
  EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
  EXPECT_FALSE(w.round.controller->isPlay);
  w.Seconds(2);
  EXPECT_EQ(w.round.controller->score, score);
  pause.PauseEnd();
  EXPECT_TRUE(w.round.controller->isPlay);
  EXPECT_FALSE(canvas.ActiveSelf());
  // A growing score shows that time runs again, which the isPlay flag alone would not prove.
  w.Seconds(1);
  EXPECT_GT(w.round.controller->score, score);

  // A desktop window losing the focus pauses the round in the same way; regaining it does not
  // resume by itself (the player presses resume).
  w.world.SendAppFocus(false);
  EXPECT_TRUE(canvas.ActiveSelf());
  EXPECT_FALSE(w.round.controller->isPlay);
  w.world.SendAppFocus(true);
  EXPECT_FALSE(w.round.controller->isPlay);
}

}  // namespace
