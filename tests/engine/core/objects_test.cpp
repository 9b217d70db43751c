/*
 * Checks the life of scene objects: creation from code or a template, lookup, transform parenting,
 * destruction and survival across scene changes. Destroy and LoadScene request a change that a
 * later frame carries out, so several tests check the state both before and after running frames.
 * Refs show whether an object is still there without reading through a raw pointer to freed
 * memory. The scene tests reuse the same world and journal with two registered scenes, and the
 * singleton test builds on them.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/singleton.h"
#include "recorder.h"

namespace engine {
namespace {

using test_support::Journal;
using test_support::Recorder;
using ::testing::ElementsAre;

class ObjectsTest : public ::testing::Test {
 protected:
  Journal journal;  // outlives the world, whose teardown still writes to it
  VirtualClock clock;
  World world{clock};
};

TEST_F(ObjectsTest, DestructionIsDeferredToTheEndOfTheFrameAndRefsEmpty) {
  SceneObject& a = world.CreateObject("A");
  SceneObject& child = world.CreateObject("Child", &a.transform);
  auto& rec = child.AddComponent<Recorder>(journal, "c");
  Ref<SceneObject> ref(a);
  Ref<Recorder> recRef(rec);
  world.RunFrames(1);
  journal.clear();

  struct Killer : Component {
    Ref<SceneObject> target;
    void EveryFrame() override { GetWorld().Destroy(target.Get()); }
  };
  SceneObject& k = world.CreateObject("K");
  k.AddComponent<Killer>().target = ref;
  // A stands before K in scene order, so the child's EveryFrame runs before Killer marks its
  // parent. The mark then keeps AfterEveryFrame from the child, which is why the journal goes from
  // c:frame straight to c:deactivate.
  world.RunFrames(1);  // Killer starts and destroys during EveryFrame
  EXPECT_FALSE(ref);
  EXPECT_FALSE(recRef);
  EXPECT_EQ(recRef.Get(), nullptr);
  // The child ran its frame moments before going, then its last moments.
  EXPECT_THAT(journal, ElementsAre("c:step", "c:frame", "c:deactivate", "c:destroy"));
  EXPECT_EQ(world.Find("A"), nullptr);
  EXPECT_EQ(world.Find("Child"), nullptr);
}

TEST_F(ObjectsTest, ObjectsMarkedForDestructionAreNotFoundAndDestroyingTwiceIsHarmless) {
  SceneObject& a = world.CreateObject("A");
  world.Destroy(&a);
  // The second call must not upset the pending destruction; one frame then leaves the scene with
  // no roots.
  world.Destroy(&a);
  EXPECT_EQ(world.Find("A"), nullptr);
  world.RunFrames(1);
  EXPECT_EQ(world.ActiveScene().RootCount(), 0u);
}

TEST_F(ObjectsTest, DelayedDestroyAndComponentDestroy) {
  SceneObject& a = world.CreateObject("A");
  auto& rec = a.AddComponent<Recorder>(journal, "a");
  world.Destroy(&rec);
  // The marked component is hidden from lookup at once, before the frame that removes it has run.
  EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
  world.RunFrames(1);
  EXPECT_EQ(a.ComponentCount(), 0u);
  Ref<SceneObject> ref(a);
  world.Destroy(&a, 1.0);
  // The check at 0.9 s falls before the 1 s delay, and the next, at 1.1 s, after it.
  world.RunFor(0.9);
  EXPECT_TRUE(ref);
  world.RunFor(0.2);
  EXPECT_FALSE(ref);
}

TEST_F(ObjectsTest, FindByNameAndTagSeesActiveObjectsInSceneOrder) {
  SceneObject& first = world.CreateObject("Enemy");
  first.SetTag("Enemy");
  SceneObject& holder = world.CreateObject("Holder");
  SceneObject& nested = world.CreateObject("Enemy", &holder.transform);
  nested.SetTag("Enemy");
  SceneObject& hidden = world.CreateObject("Hidden");
  hidden.SetTag("Enemy");
  hidden.SetActive(false);

  EXPECT_EQ(world.Find("Enemy"), &first);
  EXPECT_EQ(world.Find("Hidden"), nullptr);
  std::vector<SceneObject*> all;
  world.FindAllWithTag("Enemy", all);
  // The hidden object carries the tag but is left out, and nested follows first because its root
  // was created later.
  EXPECT_THAT(all, ElementsAre(&first, &nested));
  first.SetActive(false);
  EXPECT_EQ(world.FindWithTag("Enemy"), &nested);
  // The path starts at holder, so the shared name leads to its own child.
  EXPECT_EQ(holder.FindPath("Enemy"), &nested);
}

TEST_F(ObjectsTest, ComponentLookupOnObjectAndChildren) {
  struct A : Component {};
  struct B : Component {};
  SceneObject& root = world.CreateObject("Root");
  SceneObject& c1 = world.CreateObject("C1", &root.transform);
  SceneObject& c2 = world.CreateObject("C2", &root.transform);
  auto& b1 = c1.AddComponent<B>();
  auto& b2 = c2.AddComponent<B>();
  root.AddComponent<A>();
  EXPECT_EQ(root.GetComponent<B>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<B>(), &b1);
  c1.SetActive(false);
  // With c1 inactive the default search passes over b1; the true argument brings inactive children
  // back in.
  EXPECT_EQ(root.GetComponentInChildren<B>(), &b2);
  EXPECT_EQ(root.GetComponentInChildren<B>(true), &b1);
  std::vector<B*> all;
  root.GetComponentsInChildren(all, true);
  EXPECT_THAT(all, ElementsAre(&b1, &b2));
  EXPECT_NE(c2.GetComponentInParent<A>(), nullptr);
}

TEST_F(ObjectsTest, TransformsComposeThroughParents) {
  SceneObject& parent = world.CreateObject("P");
  parent.transform.SetLocalPosition({10, 0});
  parent.transform.SetLocalEulerZ(90);
  parent.transform.SetLocalScale({2, 2, 1});
  SceneObject& child = world.CreateObject("C", &parent.transform);
  child.transform.SetLocalPosition({1, 0});
  // Scale turns (1, 0) into (2, 0), the 90 degree turn makes it (0, 2), and the parent's offset
  // gives (10, 2).
  Vec3 p = child.transform.Position();
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(child.transform.EulerZ(), 90, 1e-4);

  child.transform.SetParent(nullptr, true);  // world values stay
  EXPECT_NEAR(child.transform.LocalPosition().x, 10, 1e-5);
  EXPECT_NEAR(child.transform.LocalPosition().y, 2, 1e-5);
  // The local scale becomes 2 because the parent's factor must now be held by the child itself.
  EXPECT_NEAR(child.transform.LocalScale().x, 2, 1e-5);
  child.transform.SetPosition({3, 4});
  EXPECT_EQ(child.transform.Position(), (Vec3{3, 4}));
}

TEST_F(ObjectsTest, TemplateCopiesAreNamedAndWiredBeforeTheyWake) {
  struct Wired : Component {
    int value = 0;
    int seenOnCreate = -1;
    void OnCreate() override { seenOnCreate = value; }
  };
  Template enemy("Enemy1", [](SceneObject& root) {
    root.SetTag("Enemy");
    root.AddComponent<Wired>().value = 7;  // set after AddComponent, seen by OnCreate
    SceneObject& eye = root.GetWorld().CreateObject("Eye", &root.transform);
    eye.transform.SetLocalPosition({0, 1});
  });
  SceneObject& holder = world.CreateObject("Pool");
  SceneObject& copy = world.Instantiate(enemy, {5, 5, 0}, Quat::Identity(), &holder.transform);
  EXPECT_EQ(copy.Name(), "Enemy1 (copy)");
  EXPECT_NE(copy.Name().find(" ("), std::string::npos);
  EXPECT_EQ(copy.Tag(), "Enemy");
  EXPECT_EQ(copy.GetComponent<Wired>()->seenOnCreate, 7);
  EXPECT_EQ(copy.Parent(), &holder);
  // The copy's root is placed at (5, 5) and the eye has local position (0, 1), hence (5, 6).
  EXPECT_EQ(copy.FindChild("Eye")->transform.Position(), (Vec3{5, 6}));
  copy.SetActive(false);
  SceneObject& second = world.Instantiate(enemy);
  EXPECT_EQ(second.Name(), "Enemy1 (copy)");
  // Copies are built afresh, so switching the first one off does not carry over to the second.
  EXPECT_TRUE(second.ActiveSelf());
}

class ScenesTest : public ObjectsTest {
 protected:
  void SetUp() override {
    // Registration order sets the index: MenuScene is 0 and GameScene is 1, which LoadScene(1)
    // below relies on.
    world.Scenes().Register("MenuScene", [this](World& w) {
      w.CreateObject("MenuObject").AddComponent<Recorder>(journal, "menu");
    });
    world.Scenes().Register("GameScene", [](World& w) { w.CreateObject("RoundObject"); });
  }
};

TEST_F(ScenesTest, SceneChangeKeepsSurvivorsAndEndsTheOldScenesRoutinesAndCalls) {
  LogCapture captured;
  ASSERT_TRUE(world.LoadSceneNow("MenuScene"));
  EXPECT_TRUE(captured.Contains(LogLevel::Info, "MenuScene"));
  EXPECT_EQ(world.Scenes().Find(0)->name, "MenuScene");
  EXPECT_EQ(world.Scenes().Find(1)->name, "GameScene");

  SceneObject& keeper = world.CreateObject("Keeper");
  struct Host : Component {};
  Host& keeperHost = keeper.AddComponent<Host>();
  world.KeepAcrossScenes(keeper);
  Host& menuHost = world.Find("MenuObject")->AddComponent<Host>();
  int menuCalls = 0, keeperCalls = 0;
  menuHost.InvokeRepeating("tick", 0.1, 0.1, [&] { ++menuCalls; });
  keeperHost.InvokeRepeating("tick", 0.1, 0.1, [&] { ++keeperCalls; });
  // The lambda captures nothing, which matters for a coroutine: its frame keeps parameters, but
  // captures would stay in the lambda object and have to outlive it there.
  auto forever = []() -> Routine {
    for (;;)
      co_await NextFrame();
  };
  menuHost.StartRoutine(forever());
  keeperHost.StartRoutine(forever());

  world.LoadScene(1);
  EXPECT_EQ(world.ActiveScene().Name(), "MenuScene");  // takes effect at the end of the frame
  world.RunFrames(1);
  EXPECT_EQ(world.ActiveScene().Name(), "GameScene");
  EXPECT_EQ(world.Find("MenuObject"), nullptr);
  EXPECT_NE(world.Find("Keeper"), nullptr);
  EXPECT_NE(world.Find("RoundObject"), nullptr);
  // The menu host's routine ended with its scene, which leaves the keeper's.
  EXPECT_EQ(world.GetScheduler().RunningCount(), 1u);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "menu:destroy"), journal.end());
  int before = keeperCalls;
  world.RunFor(1);
  // The single frame before the change was shorter than 0.1 s, and the repeating call was dropped
  // with its owner, so it never fired.
  EXPECT_EQ(menuCalls, 0);
  EXPECT_GT(keeperCalls, before);
}

TEST_F(ScenesTest, AsyncLoadFinishesAFrameLaterAndUnknownScenesAreRefused) {
  LogCapture captured;
  auto async = world.LoadSceneAsync("GameScene");
  world.RunFrames(1);
  // The first frame leaves the operation open and the second completes it, so a caller polls
  // isDone across frames.
  EXPECT_FALSE(async->isDone);
  world.RunFrames(1);
  EXPECT_TRUE(async->isDone);
  EXPECT_EQ(world.ActiveScene().Name(), "GameScene");
  world.LoadScene("Nowhere");
  world.RunFrames(1);
  EXPECT_EQ(world.ActiveScene().Name(), "GameScene");
  EXPECT_TRUE(captured.Contains(LogLevel::Error, "Nowhere"));
}

struct MusicBox : Singleton<MusicBox> {};

TEST_F(ScenesTest, SingletonFindsCreatesAndSurvives) {
  world.LoadSceneNow("MenuScene");
  // Absent: created on demand, named after the type, kept across scenes.
  MusicBox* made = MusicBox::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Object().Name(), "MusicBox");
  EXPECT_EQ(MusicBox::Instance(), made);
  world.LoadScene("GameScene");
  world.RunFrames(1);
  EXPECT_EQ(MusicBox::Instance(), made);

  // A second one placed in a scene is not removed; the stored one stays the instance.
  SceneObject& second = world.CreateObject("Second");
  MusicBox& placed = second.AddComponent<MusicBox>();
  world.RunFrames(1);
  EXPECT_EQ(MusicBox::Instance(), made);
  EXPECT_EQ(second.GetComponent<MusicBox>(), &placed);

  // Destroyed: the next read finds the active one in the scene.
  world.Destroy(&made->Object());
  // This frame carries out the destruction; after it the stored instance is gone and Instance has
  // to search again.
  world.RunFrames(1);
  EXPECT_EQ(MusicBox::Instance(), &placed);
}

}  // namespace
}  // namespace engine
