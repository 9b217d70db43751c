// Colliders and bodies leaving and joining the simulation: switched off, deactivated, destroyed,
// re-placed by code, and handlers that do any of this while contacts are being delivered.
#include <functional>

#include "physics_fixture.h"

namespace engine {
namespace {

using test_support::Mover;
using test_support::PhysicsTest;

using LifecycleTest = PhysicsTest;

TEST_F(LifecycleTest, SwitchedOffColliderMeetsNothingAndMeetsAgainWhenSwitchedOn) {
  SceneObject& player = Ball("p", "Player", {0, 0});
  SceneObject& enemy = StaticCircle("e", "Enemy", {0.5f, 0});  // overlapping from the start
  auto& collider = *enemy.GetComponent<CircleCollider2D>();
  collider.SetEnabled(false);
  EXPECT_FALSE(collider.IsInSimulation());
  Steps(5);
  EXPECT_EQ(Count("contact"), 0u);
  EXPECT_EQ(player.transform.Position(), Vec3(0, 0, 0));  // nothing pushed it either

  collider.SetEnabled(true);
  EXPECT_TRUE(collider.IsInSimulation());
  Steps(1);
  EXPECT_EQ(Count("p:contact:Enemy"), 1u);
  EXPECT_EQ(Count("e:contact:Player"), 1u);

  // Off and on again while still overlapping: a new beginning.
  player.GetComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  player.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(true);
  Steps(2);
  journal.clear();
  collider.SetEnabled(false);
  Steps(2);
  collider.SetEnabled(true);
  Steps(2);
  EXPECT_EQ(Count("p:contact:Enemy"), 1u);
}

TEST_F(LifecycleTest, InactiveObjectsMeetNothingAndReactivatedOnesMeetWhereTheyAreNow) {
  // The pool's way: deactivate, move, activate again somewhere else.
  SceneObject& player = Ball("p", "Player", {0, 0}, 0.5f, RigidbodyType2D::Kinematic);
  player.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(true);
  SceneObject& enemy = StaticCircle("e", "Enemy", {10, 0});
  enemy.SetActive(false);
  enemy.transform.SetPosition({0.5f, 0});  // on the player, but inactive
  Steps(3);
  EXPECT_EQ(Count("contact"), 0u);

  enemy.SetActive(true);
  Steps(1);
  EXPECT_EQ(Count("p:contact:Enemy"), 1u);

  // A deactivated body leaves the simulation too.
  SceneObject& coin = Ball("c", "Coin", {20, 0});
  coin.SetActive(false);
  EXPECT_FALSE(coin.GetComponent<Rigidbody2D>()->IsInSimulation());
  coin.transform.SetPosition({-0.5f, 0});
  Steps(3);
  EXPECT_EQ(Count("p:contact:Coin"), 0u);
  coin.SetActive(true);
  EXPECT_TRUE(coin.GetComponent<Rigidbody2D>()->IsInSimulation());
  EXPECT_EQ(coin.GetComponent<Rigidbody2D>()->Position(), Vec2(-0.5f, 0));
  Steps(1);
  EXPECT_EQ(Count("p:contact:Coin"), 1u);
}

TEST_F(LifecycleTest, ObjectsMovedByCodeAreMovedInTheSimulation) {
  // A static enemy and a dynamic coin re-placed by code, away and back onto the player.
  SceneObject& player = Ball("p", "Player", {0, 0}, 0.5f, RigidbodyType2D::Kinematic);
  player.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(true);
  SceneObject& enemy = StaticCircle("e", "Enemy", {5, 0});
  SceneObject& coin = Ball("c", "Coin", {-5, 0});
  Steps(2);
  enemy.transform.SetPosition({0, 0.6f});
  coin.transform.SetPosition({0, -0.6f});
  Steps(1);
  EXPECT_EQ(Count("p:contact:Enemy"), 1u);
  EXPECT_EQ(Count("p:contact:Coin"), 1u);
  EXPECT_NEAR(coin.GetComponent<Rigidbody2D>()->Position().y, -0.6f, 1e-4f);

  // Away and back again: a second meeting each.
  enemy.transform.SetPosition({5, 0});
  coin.transform.SetPosition({-5, 0});
  Steps(1);
  enemy.transform.SetPosition({0, 0.6f});
  coin.transform.SetPosition({0, -0.6f});
  Steps(1);
  EXPECT_EQ(Count("p:contact:Enemy"), 2u);
  EXPECT_EQ(Count("p:contact:Coin"), 2u);
}

// Does something to the other side (or itself) on its first call.
class Meddler : public Component {
 public:
  std::function<void(SceneObject& self, SceneObject& other)> act;
  int* calls = nullptr;  // outside: the handler may destroy this component's object
  void OnContact(const Contact& c) override {
    if (calls) ++*calls;
    if (act) act(Object(), *c.other);
  }
};

TEST_F(LifecycleTest, AHandlerThatRemovesEitherSideCancelsTheRestOfThePair) {
  // Whichever side hears first acts; the pair's other call must then not happen, and nothing
  // dangles (the tests run under the address sanitizer).
  struct Case {
    const char* name;
    std::function<void(SceneObject& self, SceneObject& other)> act;
  };
  const Case cases[] = {
      {"destroy other", [](SceneObject& self, SceneObject& other) { self.GetWorld().Destroy(&other); }},
      {"destroy self", [](SceneObject& self, SceneObject&) { self.GetWorld().Destroy(&self); }},
      {"deactivate other", [](SceneObject&, SceneObject& other) { other.SetActive(false); }},
      {"switch off other's collider",
       [](SceneObject&, SceneObject& other) { other.GetComponent<Collider2D>()->SetEnabled(false); }},
      {"switch off own body", [](SceneObject& self, SceneObject&) {
         if (auto* body = self.GetComponent<Rigidbody2D>())
           body->SetSimulated(false);
         else
           self.GetComponent<Collider2D>()->SetEnabled(false);
       }}};
  float y = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& a = Ball("a", "A", {0, y});
    SceneObject& b = StaticCircle("b", "B", {0.5f, y});
    int calls = 0;
    auto& ma = a.AddComponent<Meddler>();
    auto& mb = b.AddComponent<Meddler>();
    ma.act = mb.act = c.act;
    ma.calls = mb.calls = &calls;
    Steps(2);
    EXPECT_EQ(calls, 1);
    if (SceneObject* left = world.Find("a")) world.Destroy(left);
    if (SceneObject* left = world.Find("b")) world.Destroy(left);
    Steps(1);
    y += 10;
  }
}

TEST_F(LifecycleTest, AnObjectDestroyedByOnePairHearsNothingFromItsLaterPairs) {
  // A body that lands on two enemies at once; the first enemy to hear of it destroys it.
  SceneObject& player = Ball("p", "Player", {20, 0});
  StaticCircle("e1", "Enemy", {-0.4f, 0});
  StaticCircle("e2", "Enemy", {0.4f, 0});
  int killed = 0;
  for (const char* name : {"e1", "e2"}) {
    auto& m = world.Find(name)->AddComponent<Meddler>();
    m.act = [&killed](SceneObject& self, SceneObject& other) {
      if (other.CompareTag("Player") && !other.IsPendingDestroy()) {
        self.GetWorld().Destroy(&other);
        ++killed;
      }
    };
  }
  Steps(1);
  player.transform.SetPosition({0, 0});
  Steps(1);
  EXPECT_EQ(killed, 1);
  EXPECT_LE(Count("p:contact:Enemy"), 1u);  // at most the call it got before the first enemy heard
  EXPECT_EQ(Count("e1:contact:Player") + Count("e2:contact:Player"), 1u);
  Steps(1);
  EXPECT_EQ(world.Find("p"), nullptr);
}

TEST_F(LifecycleTest, AChildThatRemovesTheOtherSideKeepsTheEntryFromItsBodysObject) {
  // A trigger on a child rides on its parent's body; the body's object hears what the child hears,
  // unless the child's handler has just removed either side.
  struct Sweeper : Component {
    std::function<void(SceneObject& self, SceneObject& other)> act;
    void OnTriggerEnter(const Contact& c) override {
      if (c.other->CompareTag("Enemy")) act(Object(), *c.other);
    }
  };
  struct Case {
    const char* name;
    std::function<void(SceneObject& self, SceneObject& other)> act;
    size_t bodyHears;
  };
  const Case cases[] = {
      {"leave both", [](SceneObject&, SceneObject&) {}, 1},
      {"destroy other", [](SceneObject& self, SceneObject& other) { self.GetWorld().Destroy(&other); }, 0},
      {"deactivate other", [](SceneObject&, SceneObject& other) { other.SetActive(false); }, 0},
      {"switch off own collider",
       [](SceneObject& self, SceneObject&) { self.GetComponent<Collider2D>()->SetEnabled(false); }, 0},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    SceneObject& player = Ball("p", "Player", {x, 0}, 0.25f, RigidbodyType2D::Kinematic);
    player.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(true);
    SceneObject& sweep = world.CreateObject("s", &player.transform);
    sweep.SetTag("Sweep");
    sweep.AddComponent<CircleCollider2D>(0.5f).SetIsTrigger(true);
    sweep.AddComponent<Sweeper>().act = c.act;
    StaticCircle("e", "Enemy", {x + 0.6f, 0}, 0.25f);  // inside the sweep, clear of the body
    Steps(2);
    EXPECT_EQ(Count("p:trigger:Enemy"), c.bodyHears);
    if (SceneObject* left = world.Find("p")) world.Destroy(left);
    if (SceneObject* left = world.Find("e")) world.Destroy(left);
    Steps(1);
    x += 10;
  }
}

TEST_F(LifecycleTest, DestroyingBodiesAndCollidersLeavesTheRestWorking) {
  SceneObject& player = Ball("p", "Player", {0, 0}, 0.5f, RigidbodyType2D::Kinematic);
  player.GetComponent<Rigidbody2D>()->SetUseFullKinematicContacts(true);
  SceneObject& enemy = Ball("e", "Enemy", {5, 0});
  Steps(1);
  // The enemy loses its body: its collider becomes a static one and still meets the player.
  world.Destroy(enemy.GetComponent<Rigidbody2D>());
  Steps(1);
  EXPECT_EQ(enemy.GetComponent<Rigidbody2D>(), nullptr);
  EXPECT_EQ(enemy.GetComponent<CircleCollider2D>()->AttachedRigidbody(), nullptr);
  enemy.transform.SetPosition({0.5f, 0});
  Steps(1);
  EXPECT_EQ(Count("p:contact:Enemy"), 1u);
  // Gaining a body puts the collider on it.
  auto& body = enemy.AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
  Steps(1);
  EXPECT_EQ(enemy.GetComponent<CircleCollider2D>()->AttachedRigidbody(), &body);
  body.SetVelocity({0, 5});
  Steps(1);
  EXPECT_NEAR(enemy.transform.Position().y, 0.1f, 1e-4f);
  // Destroying the whole player mid-contact.
  world.Destroy(&player);
  Steps(3);
  EXPECT_EQ(world.Find("p"), nullptr);
}

}  // namespace
}  // namespace engine
