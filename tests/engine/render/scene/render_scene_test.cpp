/*
 * Checks the 2D scene code against numbers worked out by hand: camera conversions, sprite bounds,
 * the sorted draw list, animator states and particles. The fixture gives each test a world with a
 * tagged main camera on a 540 x 960 screen and registers two sprites. Tests add objects and
 * components, then either query a component directly or pass the world to SceneRenderer::Collect
 * and inspect the draws. World and screen points have y upwards, while the draw list counts device
 * pixels from the top. Tests that depend on time step it by known amounts with RunFrames, RunFor
 * or Evaluate.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/scene_renderer.h"
#include "engine/render/scene/sprite_renderer.h"

namespace engine {
namespace {

// The camera at height 10 sees y from 2 to 18 and x from -4.5 to 4.5. Expected values in the tests
// that use it are worked out from this view.
class RenderSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen::SetSize(540, 960);
    Sprites::Register({"enemy", {100, 50}, 100});
    Sprites::Register({"panel", {64, 64}, 100, {16, 16, 16, 16}});
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform.SetPosition({0, 10, -10});
    camera = &cam.AddComponent<Camera>();
    camera->orthographicSize = 8;  // 16 units tall, 9 wide
  }
  VirtualClock clock;
  // Built from clock, so clock must stay declared above it: members are initialised in that order
  // and destroyed in reverse.
  World world{clock};
  Camera* camera = nullptr;
};

TEST_F(RenderSceneTest, ScreenToWorldWithAKnownCamera) {
  EXPECT_EQ(Camera::Main(), camera);
  struct Case {
    Vec3 screen;
    Vec3 world;
  };
  const Case cases[] = {
      {{270, 480, 10}, {0, 10, 0}},   // centre, 10 in front of z = -10
      {{540, 0, 0}, {4.5f, 2, -10}},  // bottom-right corner: right edge E = 4.5
      {{540, 960, 0}, {4.5f, 18, -10}},
      {{0, 960, 0}, {-4.5f, 18, -10}},
  };
  for (const Case& c : cases) {
    Vec3 w = camera->ScreenToWorldPoint(c.screen);
    EXPECT_NEAR(w.x, c.world.x, 1e-4);
    EXPECT_NEAR(w.y, c.world.y, 1e-4);
    EXPECT_NEAR(w.z, c.world.z, 1e-4);
    Vec3 back = camera->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3);
  }
  // 960 pixels over 16 units.
  EXPECT_FLOAT_EQ(camera->PixelsPerUnit(), 60);
}

// The box is in world units and includes the parent's scale: local (1, 1) under a scale of 2 puts
// the centre at (2, 2), and 1 x 0.5 units become 2 x 1. The negative x scale must not make the
// width negative.
TEST_F(RenderSceneTest, SpriteBoundsFollowScaleRotationAndSlicedSize) {
  SceneObject& parent = world.CreateObject("Parent");
  parent.transform.SetLocalScale({2, 2, 1});
  SceneObject& o = world.CreateObject("Enemy", &parent.transform);
  o.transform.SetLocalPosition({1, 1});
  o.transform.SetLocalScale({-1, 1, 1});  // mirrored: same box
  auto& sprite = o.AddComponent<SpriteRenderer>();
  sprite.sprite = "enemy";  // 1 x 0.5 units
  Bounds b = sprite.GetBounds();
  EXPECT_NEAR(b.center.x, 2, 1e-5);
  EXPECT_NEAR(b.center.y, 2, 1e-5);
  EXPECT_NEAR(b.Size().x, 2, 1e-5);
  EXPECT_NEAR(b.Size().y, 1, 1e-5);

  // A quarter turn swaps width and height, since the box stays aligned to the world axes.
  o.transform.SetLocalEulerZ(90);
  b = sprite.GetBounds();
  EXPECT_NEAR(b.Size().x, 1, 1e-4);
  EXPECT_NEAR(b.Size().y, 2, 1e-4);

  sprite.sprite = "panel";
  sprite.drawMode = SpriteDrawMode::Sliced;
  // Sliced mode takes its size from this field and not from the picture: 3 x 1 doubled by the
  // parent is 6 x 2, where the 64-pixel panel itself would be only 1.28 wide.
  sprite.size = {3, 1};
  o.transform.SetLocalEulerZ(0);
  b = sprite.GetBounds();
  EXPECT_NEAR(b.Size().x, 6, 1e-5);
  EXPECT_NEAR(b.Size().y, 2, 1e-5);

  // A name missing from the registry gives a box of zero width rather than an error.
  sprite.sprite = "unknown";
  sprite.drawMode = SpriteDrawMode::Simple;
  EXPECT_EQ(sprite.GetBounds().Size().x, 0);
}

TEST_F(RenderSceneTest, DrawListIsInDevicePixelsAndSorted) {
  auto make = [&](const char* name, Vec3 at, int order) -> SpriteRenderer& {
    SceneObject& o = world.CreateObject(name);
    o.transform.SetPosition(at);
    auto& s = o.AddComponent<SpriteRenderer>();
    s.sprite = "enemy";
    s.sortingOrder = order;
    return s;
  };
  // Created first but with the higher order, so a list left in creation order would fail.
  make("Front", {0, 10}, 5).flipX = true;
  make("Back", {1, 12}, 0);
  SceneObject& hidden = world.CreateObject("Hidden");
  hidden.AddComponent<SpriteRenderer>().sprite = "enemy";
  // An inactive object must add no draw, which is why two entries are expected and not three.
  hidden.SetActive(false);
  SceneRenderer renderer;
  const auto& draws = renderer.Collect(world);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].order, 0);  // back first
  // "Back" at (1, 12): 1 unit right and 2 up of the camera: device (330, 360), 60 x 30 pixels.
  EXPECT_NEAR(draws[0].x + draws[0].w / 2, 330, 1e-3);
  // x and y are the top-left corner, so half the size leads to the centre. Device y runs
  // downwards: 480 - 2 * 60 = 360.
  EXPECT_NEAR(draws[0].y + draws[0].h / 2, 360, 1e-3);
  EXPECT_NEAR(draws[0].w, 60, 1e-3);
  EXPECT_NEAR(draws[0].h, 30, 1e-3);
  EXPECT_TRUE(draws[1].flipX);
}

// A half turn about y shows the sprite from behind, which on screen is a mirror image, so it has
// to come out as flipX. Together with the sprite's own flipX the two mirrors cancel.
TEST_F(RenderSceneTest, AnObjectTurnedRoundAboutTheVerticalAxisIsDrawnMirroredAtItsOwnAngle) {
  struct Case {
    const char* what;
    Quat rotation;
    bool flipX;         // the renderer's own flip
    bool drawnFlipped;  // what the draw list says
    float drawnAngle;   // device degrees (clockwise on screen)
  };
  const Quat turned = Quat::AxisAngle({0, 1, 0}, 180);
  // In the last row the 30 degree tilt applies first and the half turn then mirrors it, so a
  // counterclockwise tilt ends up clockwise: +30 in device degrees instead of -30.
  const Case cases[] = {
      {"plain", Quat::Identity(), false, false, 0},
      {"turned round", turned, false, true, 0},
      {"turned round and flipped back", turned, true, false, 0},
      {"turned by 30 in the plane", Quat::FromZ(30), false, false, -30},
      {"turned round after 30 in the plane", turned * Quat::FromZ(30), false, true, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A separate world for each case keeps earlier sprites out of the list, so exactly one draw is
    // expected.
    World local{clock};
    SceneObject& cam = local.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform.SetPosition({0, 0, -10});
    cam.AddComponent<Camera>().orthographicSize = 8;
    SceneObject& o = local.CreateObject("Turned");
    o.transform.SetRotation(c.rotation);
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.sprite = "enemy";
    sprite.flipX = c.flipX;
    // EulerZ reads 30 for both tilted cases, so it cannot give the drawn direction by itself; the
    // sign also depends on the mirroring.
    EXPECT_NEAR(o.transform.EulerZ(), c.drawnAngle == 0 ? 0 : 30, 1e-3);
    SceneRenderer renderer;
    const auto& draws = renderer.Collect(local);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].flipX, c.drawnFlipped);
    EXPECT_FALSE(draws[0].flipY);
    EXPECT_NEAR(draws[0].rotationDeg, c.drawnAngle, 1e-3);
  }
}

// Alpha goes from 1 to 0 at 0.25 s and back to 1 at 0.5 s. The first and last keys match, so the
// loop repeats without a jump.
AnimationClip Blink() {
  AnimationClip clip;
  clip.name = "Blink";
  clip.length = 0.5f;
  clip.loop = true;
  clip.color = {{0, {1, 1, 1, 1}}, {0.25f, {1, 1, 1, 0}}, {0.5f, {1, 1, 1, 1}}};
  return clip;
}

TEST_F(RenderSceneTest, AnimatorParametersMoveTheStateMachine) {
  auto controller = std::make_shared<AnimatorController>();
  AnimationClip close;
  close.name = "Close";
  close.length = 0.3f;
  close.scale = {{0, {1, 1, 1}}, {0.3f, {0, 0, 1}}};
  close.events = {{0.3f, "Closed"}};
  controller->states = {{"Idle", {}}, {"LastTime", Blink()}, {"Close", close}};
  // An empty source name means any state. The two entries from Idle to LastTime are alternatives:
  // the bool or a Level above 2 is enough.
  controller->transitions = {{"Idle", "LastTime", {{"LastTime", Condition::If}}},
                             {"LastTime", "Idle", {{"LastTime", Condition::IfNot}}},
                             {"", "Close", {{"Close", Condition::Trigger}}},
                             {"Idle", "LastTime", {{"Level", Condition::Greater, 2}}}};
  SceneObject& o = world.CreateObject("Clone");
  auto& sprite = o.AddComponent<SpriteRenderer>();
  auto& animator = o.AddComponent<Animator>();
  animator.controller = controller;
  std::vector<std::string> events;
  animator.onEvent = [&](std::string_view e) { events.emplace_back(e); };
  world.RunFrames(1);
  EXPECT_EQ(animator.CurrentState(), "Idle");

  animator.SetBool("LastTime", true);
  // One call takes the transition and also spends the whole step in the new state, so alpha has
  // already reached the key at 0.25 s.
  animator.Evaluate(0.25f);
  EXPECT_EQ(animator.CurrentState(), "LastTime");
  EXPECT_NEAR(sprite.color.a, 0, 1e-5);  // a quarter into the blink: faded out
  animator.SetBool("LastTime", false);
  animator.Evaluate(0.01f);
  EXPECT_EQ(animator.CurrentState(), "Idle");

  // The LastTime bool is still false, so the way back to Idle is open as well, yet the state must
  // be LastTime afterwards: one call does not follow both transitions.
  animator.SetInteger("Level", 3);  // int condition
  animator.Evaluate(0.01f);
  EXPECT_EQ(animator.CurrentState(), "LastTime");

  animator.SetTrigger("Close");  // from any state; the trigger is used up
  animator.Evaluate(0.2f);
  EXPECT_EQ(animator.CurrentState(), "Close");
  EXPECT_FALSE(animator.IsTriggerSet("Close"));
  EXPECT_TRUE(events.empty());
  // 0.2 + 0.2 = 0.4 s passes the event at 0.3 s, so it fires once and the scale stays at its last
  // key.
  animator.Evaluate(0.2f);
  EXPECT_EQ(events, (std::vector<std::string>{"Closed"}));
  EXPECT_NEAR(o.transform.LocalScale().x, 0, 1e-5);
}

TEST_F(RenderSceneTest, ParticlesPlayStopAndStandStillAtTimeScaleZero) {
  Sprites::Register({"particle", {8, 8}, 100});
  SceneObject& o = world.CreateObject("Burst");
  auto& fx = o.AddComponent<ParticleSystem>();
  fx.settings.burst = 10;
  fx.settings.lifetime = 0.5f;
  // Running a frame must not start the effect; it waits for Play.
  world.RunFrames(1);
  EXPECT_FALSE(fx.IsPlaying());
  fx.Play();
  EXPECT_TRUE(fx.IsPlaying());
  EXPECT_EQ(fx.AliveCount(), 10u);
  world.SetTimeScale(0);
  // Two seconds is four times the lifetime, so particles that aged in unscaled time would be gone.
  world.RunFor(2);
  EXPECT_EQ(fx.AliveCount(), 10u);
  world.SetTimeScale(1);
  SceneRenderer renderer;
  EXPECT_EQ(renderer.Collect(world).size(), 10u);
  // Longer than the 0.5 s lifetime, so a burst without loop ends by itself. With loop set below,
  // the same second must not end it.
  world.RunFor(1);
  EXPECT_FALSE(fx.IsPlaying());
  fx.settings.loop = true;
  fx.Play();
  world.RunFor(1);
  EXPECT_TRUE(fx.IsPlaying());
  fx.Stop(true);
  EXPECT_FALSE(fx.IsPlaying());
}

}  // namespace
}  // namespace engine
