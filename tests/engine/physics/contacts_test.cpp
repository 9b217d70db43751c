#include <algorithm>

#include "physics_fixture.h"

namespace engine {
namespace {

using test_support::ContactKeeper;
using test_support::kStep;
using test_support::Mover;
using test_support::PhysicsTest;
using ::testing::ElementsAre;

using ContactsTest = PhysicsTest;

TEST_F(ContactsTest, ContactReachesBothSidesAfterTheStepWithTheOtherTag) {
  // The player moves right at 10 units/s towards a static enemy 1.9 units away: the circles
  // (radius 0.5 each) meet after 0.9 units of travel, in the fifth step.
  SceneObject& player = Ball("p", "Player", {0, 0});
  player.AddComponent<Mover>(Vec2{10, 0});
  auto& playerKeeper = player.AddComponent<ContactKeeper>();
  SceneObject& enemy = StaticCircle("e", "Enemy", {1.9f, 0});
  auto& enemyKeeper = enemy.AddComponent<ContactKeeper>();

  Steps(4);
  EXPECT_EQ(Count("contact"), 0u);
  journal.clear();
  Steps(1);
  EXPECT_THAT(journal, ElementsAre("p:step", "e:step", "p:contact:Enemy", "e:contact:Player", "p:frame",
                                   "e:frame", "p:after", "e:after"));

  // Each side's contact names the other object and both colliders; the normal points away from
  // the receiver, towards the other side.
  EXPECT_EQ(playerKeeper.last.other, &enemy);
  EXPECT_EQ(playerKeeper.last.ownCollider, player.GetComponent<CircleCollider2D>());
  EXPECT_EQ(playerKeeper.last.otherCollider, enemy.GetComponent<CircleCollider2D>());
  EXPECT_GT(playerKeeper.last.normal.x, 0.9f);
  EXPECT_EQ(enemyKeeper.last.other, &player);
  EXPECT_LT(enemyKeeper.last.normal.x, -0.9f);
  EXPECT_NEAR(playerKeeper.last.point.x, 1.4f, 0.1f);

  // Touching on: no more calls. The dynamic player is held back by the static enemy.
  Steps(10);
  EXPECT_EQ(playerKeeper.contacts, 1);
  EXPECT_EQ(enemyKeeper.contacts, 1);
  EXPECT_LT(player.transform.Position().x, 0.95f);
}

TEST_F(ContactsTest, TriggerEntryOncePerOverlapBeginOnBothSides) {
  // A ball crosses a trigger, leaves it and comes back: two entries, at the two beginnings.
  SceneObject& ball = Ball("b", "Player", {-2, 0}, 0.25f);
  auto& mover = ball.AddComponent<Mover>(Vec2{10, 0});
  SceneObject& trigger = StaticCircle("t", "Zone", {0, 0}, 0.5f, /*trigger=*/true);
  auto& keeper = trigger.AddComponent<ContactKeeper>();

  Steps(20);  // across: from -2 to +2
  EXPECT_THAT(test_support::Only(journal, "trigger"), ElementsAre("b:trigger:Zone", "t:trigger:Player"));
  EXPECT_EQ(Count("contact"), 0u);
  EXPECT_NEAR(ball.transform.Position().x, 2.0f, 1e-3f);  // a trigger stops nothing
  EXPECT_EQ(keeper.last.other, &ball);
  EXPECT_NEAR(keeper.last.point.x, -0.75f, 0.2f);  // where the ball was when it entered

  mover.velocity = {-10, 0};
  Steps(20);
  EXPECT_EQ(Count("b:trigger:Zone"), 2u);
  EXPECT_EQ(Count("t:trigger:Player"), 2u);
}

TEST_F(ContactsTest, NothingMovesOrMeetsWhileTimeStandsStill) {
  SceneObject& ball = Ball("b", "Player", {0, 0});
  ball.AddComponent<Mover>(Vec2{10, 0});
  StaticCircle("e", "Enemy", {1.5f, 0});
  world.SetTimeScale(0);
  Steps(30);
  EXPECT_EQ(ball.transform.Position(), Vec3(0, 0, 0));
  EXPECT_EQ(Count("contact"), 0u);
  EXPECT_EQ(Count("step"), 0u);

  world.SetTimeScale(1);
  Steps(5);
  EXPECT_EQ(Count("b:contact:Enemy"), 1u);
}

TEST_F(ContactsTest, VelocitySetEveryStepMovesTheBodyByVelocityTimesStep) {
  struct Case {
    RigidbodyType2D type;
    bool fullKinematic;
  };
  const Case cases[] = {{RigidbodyType2D::Dynamic, false},
                        {RigidbodyType2D::Kinematic, false},
                        {RigidbodyType2D::Kinematic, true}};
  float y = 0;
  std::vector<SceneObject*> balls;
  for (const Case& c : cases) {
    SceneObject& b = Ball("b", "Untagged", {0, y}, 0.25f, c.type);
    b.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(c.fullKinematic);
    b.AddComponent<Mover>(Vec2{3, -3});
    balls.push_back(&b);
    y += 10;
  }
  physics.SetGravity({0, -9.81f});  // gravity must not touch kinematic bodies, full contacts or not
  balls[0]->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  for (int step = 1; step <= 3; ++step) {
    Steps(1);
    for (size_t i = 0; i < balls.size(); ++i) {
      SCOPED_TRACE(i);
      Vec3 p = balls[i]->transform.Position();
      EXPECT_NEAR(p.x, 3 * kStep * step, 1e-5);
      EXPECT_NEAR(p.y, 10.0f * static_cast<float>(i) - 3 * kStep * step, 1e-5);
    }
  }
  EXPECT_NEAR(balls[1]->GetComponent<Rigidbody2D>()->Velocity().x, 3.0f, 1e-6f);
}

TEST_F(ContactsTest, MovePositionGetsThereInOneStepAndAnUnsimulatedBodyStandsStill) {
  SceneObject& mover = Ball("m", "Untagged", {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
  auto& body = *mover.GetComponent<Rigidbody2D>();
  body.SetVelocity({1, 0});
  body.MovePosition({1, 1.5f});
  Steps(1);
  EXPECT_NEAR(mover.transform.Position().x, 1.0f, 1e-4f);
  EXPECT_NEAR(mover.transform.Position().y, 1.5f, 1e-4f);
  EXPECT_EQ(body.Velocity(), Vec2(1, 0));  // its own velocity is back for the next step
  Steps(1);
  EXPECT_NEAR(mover.transform.Position().x, 1.02f, 1e-4f);
  body.MovePosition({2, 5});  // further than one step may take a body: teleported
  Steps(1);
  EXPECT_NEAR(mover.transform.Position().x, 2.02f, 1e-4f);
  EXPECT_NEAR(mover.transform.Position().y, 5.0f, 1e-4f);

  body.SetSimulated(false);
  EXPECT_FALSE(body.IsInSimulation());
  Steps(5);
  EXPECT_NEAR(mover.transform.Position().x, 2.02f, 1e-4f);
}

TEST_F(ContactsTest, GravityIsSettableAndScaledPerBody) {
  EXPECT_EQ(physics.Gravity(), Vec2(0, 0));
  SceneObject& falling = Ball("f", "Untagged", {0, 0});
  SceneObject& floating = Ball("g", "Untagged", {5, 0});
  floating.GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Steps(10);
  EXPECT_EQ(falling.transform.Position().y, 0.0f);  // no gravity by default
  physics.SetGravity({0, -10});
  Steps(10);
  EXPECT_LT(falling.transform.Position().y, -0.15f);  // about g t^2 / 2 = 0.2
  EXPECT_EQ(floating.transform.Position().y, 0.0f);
}

TEST_F(ContactsTest, KinematicBodiesMeetStaticOnesOnlyWithFullKinematicContacts) {
  // Box2D's rule: something dynamic must take part. The flag lets a kinematic character meet
  // static and kinematic colliders, and report a contact (not a trigger entry).
  struct Case {
    bool fullKinematic;
    RigidbodyType2D other;  // Static: a plain collider
    size_t contacts;
  };
  const Case cases[] = {{false, RigidbodyType2D::Static, 0},
                        {true, RigidbodyType2D::Static, 1},
                        {false, RigidbodyType2D::Kinematic, 0},
                        {true, RigidbodyType2D::Kinematic, 1},
                        {false, RigidbodyType2D::Dynamic, 1}};
  float y = 0;
  for (const Case& c : cases) {
    journal.clear();
    SceneObject& player = Ball("p", "Player", {0, y}, 0.5f, RigidbodyType2D::Kinematic);
    player.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(c.fullKinematic);
    player.AddComponent<Mover>(Vec2{10, 0});
    if (c.other == RigidbodyType2D::Static) {
      StaticCircle("e", "Enemy", {2, y});
    } else {
      Ball("e", "Enemy", {2, y}, 0.5f, c.other).GetComponent<Rigidbody2D>()->SetGravityScale(0);
    }
    Steps(8);
    SCOPED_TRACE(testing::Message() << "full " << c.fullKinematic << " other " << static_cast<int>(c.other));
    EXPECT_EQ(Count("p:contact:Enemy"), c.contacts);
    EXPECT_EQ(Count("e:contact:Player"), c.contacts);
    EXPECT_EQ(Count("trigger"), 0u);
    // Kinematic movement is never held back.
    EXPECT_NEAR(player.transform.Position().x, 10 * kStep * 8, 1e-4);
    world.Destroy(&player);
    if (SceneObject* e = world.Find("e")) world.Destroy(e);
    Steps(1);
    y += 10;
  }
}

TEST_F(ContactsTest, ObjectsKeptAcrossScenesKeepTheirBodies) {
  SceneObject& player = Ball("p", "Player", {0, 0});
  player.AddComponent<Mover>(Vec2{10, 0});
  world.KeepAcrossScenes(player);
  world.Scenes().Register("Next", [this](World&) { StaticCircle("e", "Enemy", {2, 0}); });
  StaticCircle("old", "Old", {0, 5});  // goes with the old scene
  ASSERT_TRUE(world.LoadSceneNow("Next"));
  Steps(8);
  EXPECT_EQ(Count("p:contact:Enemy"), 1u);
  EXPECT_EQ(Count("Old"), 0u);
}

TEST_F(ContactsTest, APhysicsWorldMadeLaterTakesOverExistingObjects) {
  VirtualClock lateClock;
  World late{lateClock};
  SceneObject& player = late.CreateObject("p");
  player.SetTag("Player");
  player.AddComponent<Rigidbody2D>();
  player.AddComponent<CircleCollider2D>();
  player.AddComponent<Mover>(Vec2{10, 0});
  SceneObject& enemy = late.CreateObject("e");
  enemy.SetTag("Enemy");
  enemy.transform.SetPosition({2, 0});
  enemy.AddComponent<CircleCollider2D>();
  auto& keeper = enemy.AddComponent<ContactKeeper>();
  late.RunFrames(3, kStep);  // no physics world yet: nothing moves
  EXPECT_EQ(player.transform.Position().x, 0.0f);

  PhysicsWorld2D latePhysics{late};
  late.RunFrames(8, kStep);
  EXPECT_GT(player.transform.Position().x, 0.9f);
  EXPECT_EQ(keeper.contacts, 1);
}

}  // namespace
}  // namespace engine
