// Collider shapes as the simulation sees them: capsules, boxes, circles, offsets, scale, and
// colliders on children of a body.
#include <algorithm>

#include "physics_fixture.h"

namespace engine {
namespace {

using test_support::ContactKeeper;
using test_support::Mover;
using test_support::PhysicsTest;

using ShapesTest = PhysicsTest;

bool Hits(PhysicsWorld2D& physics, Vec2 point, const Collider2D* collider, float probe = 0.02f) {
  std::vector<Collider2D*> found;
  physics.OverlapCircle(point, probe, found);
  return std::find(found.begin(), found.end(), collider) != found.end();
}

TEST_F(ShapesTest, CapsuleIsRoundAtItsEnds) {
  // Vertical, 1 wide and 4 tall: half circles of radius 0.5 centred at y = +-1.5.
  SceneObject& o = Make("c", "Capsule", {0, 0});
  auto& capsule = o.AddComponent<CapsuleCollider2D>(Vec2{1, 4}, CapsuleDirection2D::Vertical);
  struct Probe {
    Vec2 point;
    bool inside;
  };
  const Probe probes[] = {{{0, 1.95f}, true},      {{0, -1.95f}, true},       {{0.45f, 0}, true},
                          {{0.45f, 1.95f}, false}, {{-0.45f, -1.95f}, false}, {{0, 2.1f}, false},
                          {{0.6f, 0}, false},      {{0.3f, 1.85f}, true}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.point.x << "," << p.point.y);
    EXPECT_EQ(Hits(physics, p.point, &capsule), p.inside);
  }
  // Turned horizontal: the same shape lying down.
  capsule.SetDirection(CapsuleDirection2D::Horizontal);
  capsule.SetSize({4, 1});
  EXPECT_TRUE(Hits(physics, {1.95f, 0}, &capsule));
  EXPECT_FALSE(Hits(physics, {1.95f, 0.45f}, &capsule));
}

TEST_F(ShapesTest, ACapsuleTriggerSweptAlongItsLengthReportsOneEntry) {
  // The ball slides along the capsule's side, touching its end circle, its box and the other end.
  SceneObject& zone = Make("z", "Sweep", {0, 0});
  zone.AddComponent<CapsuleCollider2D>(Vec2{1, 4}, CapsuleDirection2D::Vertical).SetIsTrigger(true);
  SceneObject& ball = Ball("b", "Enemy", {0.6f, 3});
  ball.AddComponent<Mover>(Vec2{0, -5});
  Steps(60);
  EXPECT_LT(ball.transform.Position().y, -2.9f);
  EXPECT_EQ(Count("z:trigger:Enemy"), 1u);
  EXPECT_EQ(Count("b:trigger:Sweep"), 1u);
}

TEST_F(ShapesTest, ABallHittingACapsuleEndIsStoppedByTheRoundCap) {
  SceneObject& pillar = Make("c", "Pillar", {0, 0});
  pillar.AddComponent<CapsuleCollider2D>(Vec2{1, 4}, CapsuleDirection2D::Vertical);
  SceneObject& ball = Ball("b", "Ball", {0, 4}, 0.25f);
  ball.AddComponent<Mover>(Vec2{0, -5});
  Steps(30);
  EXPECT_EQ(Count("b:contact:Pillar"), 1u);
  EXPECT_EQ(Count("c:contact:Ball"), 1u);
  EXPECT_NEAR(ball.transform.Position().y, 2.25f, 0.02f);  // resting on top of the cap
}

TEST_F(ShapesTest, ScaleScalesShapesAndOffsetsAndChangesArePickedUp) {
  SceneObject& parent = world.CreateObject("parent");
  parent.transform.SetLocalScale({2, 2, 1});
  SceneObject& o = world.CreateObject("o", &parent.transform);
  auto& circle = o.AddComponent<CircleCollider2D>(0.5f);
  circle.SetOffset({1, 0});  // at x = 2 in the world under the parent's scale
  auto& box = o.AddComponent<BoxCollider2D>(Vec2{1, 1});
  box.SetOffset({0, 3});  // at y = 6, 2 x 2
  EXPECT_TRUE(Hits(physics, {2.9f, 0}, &circle));
  EXPECT_FALSE(Hits(physics, {0.9f, 0}, &circle));
  EXPECT_TRUE(Hits(physics, {0.9f, 6.9f}, &box));
  EXPECT_FALSE(Hits(physics, {0.9f, 7.1f}, &box));

  // Non-uniform scale: boxes stretch, circles take the larger scale.
  o.transform.SetLocalScale({1, 0.25f, 1});  // lossy (2, 0.5)
  Steps(1);
  EXPECT_TRUE(Hits(physics, {0.9f, 1.5f + 0.2f}, &box));
  EXPECT_FALSE(Hits(physics, {0.9f, 1.5f + 0.3f}, &box));
  EXPECT_TRUE(Hits(physics, {2.9f, 0}, &circle));  // radius 0.5 * 2, centre (2, 0)

  parent.transform.SetLocalScale({1, 1, 1});
  o.transform.SetLocalScale({1, 1, 1});
  Steps(1);
  EXPECT_FALSE(Hits(physics, {1.6f, 0}, &circle));
  EXPECT_TRUE(Hits(physics, {1.4f, 0}, &circle));
  // A shape value changed in code is rebuilt at once.
  circle.SetRadius(0.7f);
  EXPECT_TRUE(Hits(physics, {1.6f, 0}, &circle));
}

TEST_F(ShapesTest, AColliderOnAChildRidesOnItsParentsBodyAndBothObjectsHear) {
  // The character's body carries a trigger on a child (the game's sweep); enemies entering it are
  // reported to the child and to the body's object.
  SceneObject& player = Ball("p", "Player", {0, 0}, 0.5f, RigidbodyType2D::Kinematic);
  player.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(true);
  player.AddComponent<Mover>(Vec2{0, -5});
  SceneObject& sweep = world.CreateObject("s", &player.transform);
  sweep.SetTag("Sweep");
  sweep.transform.SetLocalPosition({3, 0, 0});
  sweep.AddComponent<test_support::Recorder>(journal, "s");
  auto& trigger = sweep.AddComponent<CircleCollider2D>(0.5f);
  trigger.SetIsTrigger(true);
  auto& sweepKeeper = sweep.AddComponent<ContactKeeper>();
  EXPECT_EQ(trigger.AttachedRigidbody(), player.GetComponent<Rigidbody2D>());

  StaticCircle("e", "Enemy", {3, -2}, 0.25f);
  Steps(20);  // the player passes 0.75 units to the left of the enemy; the sweep runs over it
  EXPECT_EQ(Count("p:contact:Enemy"), 0u);
  EXPECT_EQ(Count("s:trigger:Enemy"), 1u);
  EXPECT_EQ(Count("p:trigger:Enemy"), 1u);  // the body's object hears it too
  EXPECT_EQ(Count("e:trigger:Sweep"), 1u);  // the other side names the child
  EXPECT_EQ(sweepKeeper.last.ownCollider, &trigger);
  EXPECT_NEAR(sweep.transform.Position().y, -2.0f, 1e-4f);  // the child moved with its parent

  // Moving the child within its parent moves its shape on the body.
  sweep.transform.SetLocalPosition({-3, 0, 0});
  Steps(1);
  EXPECT_TRUE(Hits(physics, {-3, player.transform.Position().y}, &trigger));
  EXPECT_FALSE(Hits(physics, {3, player.transform.Position().y}, &trigger));
}

TEST_F(ShapesTest, OverlapCircleCanLeaveTriggersOut) {
  auto& solid = StaticCircle("a", "A", {0, 0}).GetComponent<CircleCollider2D>()[0];
  auto& trigger = StaticCircle("b", "B", {0.2f, 0}, 0.5f, true).GetComponent<CircleCollider2D>()[0];
  std::vector<Collider2D*> found;
  physics.OverlapCircle({0.1f, 0}, 0.1f, found);
  EXPECT_EQ(found.size(), 2u);
  found.clear();
  physics.OverlapCircle({0.1f, 0}, 0.1f, found, /*includeTriggers=*/false);
  EXPECT_EQ(found, std::vector<Collider2D*>{&solid});
  (void)trigger;
}

TEST_F(ShapesTest, RaycastFindsTheClosestSolidCollider) {
  StaticCircle("near", "Near", {3, 0});
  StaticCircle("far", "Far", {6, 0});
  StaticCircle("zone", "Zone", {1.5f, 0}, 0.5f, /*trigger=*/true);
  PhysicsWorld2D::RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0}, {2, 0}, 10, hit));
  EXPECT_EQ(&hit.collider->Object(), world.Find("near"));
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
  ASSERT_TRUE(physics.Raycast({0, 0}, {1, 0}, 10, hit, /*includeTriggers=*/true));
  EXPECT_EQ(&hit.collider->Object(), world.Find("zone"));
  EXPECT_FALSE(physics.Raycast({0, 0}, {1, 0}, 2, hit));  // too short to reach a solid one
  EXPECT_FALSE(physics.Raycast({0, 0}, {0, 1}, 10, hit));
}

}  // namespace
}  // namespace engine
