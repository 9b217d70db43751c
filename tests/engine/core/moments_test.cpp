/*
 * Checks which moments a component receives, in what order and under what conditions. Recorders
 * write labelled entries to a shared journal while the test advances the world by frames of a
 * chosen length, and the expected lists spell out the exact sequence. Frames here are counted
 * against a physics step of 0.02 s, so the length passed to RunFrames decides how many step
 * entries appear. Clearing the journal between phases keeps earlier entries, such as those written
 * on creation, out of the next comparison.
 */
#include <gtest/gtest.h>

#include "recorder.h"

namespace engine {
namespace {

using test_support::Journal;
using test_support::Recorder;
using ::testing::ElementsAre;

class MomentsTest : public ::testing::Test {
 protected:
  Journal journal;  // outlives the world, whose teardown still writes to it
  VirtualClock clock;
  World world{clock};
};

TEST_F(MomentsTest, FirstFrameOrderAndPhysicsStepBeforeFrame) {
  SceneObject& a = world.CreateObject("A");
  a.AddComponent<Recorder>(journal, "a");
  // Create and activate arrive inside AddComponent; the first-frame moment waits until the world
  // runs.
  EXPECT_THAT(journal, ElementsAre("a:create", "a:activate"));
  journal.clear();

  // One frame of exactly one physics step: first frame, step, frame, after.
  world.RunFrames(1, 0.02);
  EXPECT_THAT(journal, ElementsAre("a:first", "a:step", "a:frame", "a:after"));
  journal.clear();

  // 0.05 s: two steps, the remainder carried to the next frame.
  world.RunFrames(1, 0.05);
  EXPECT_THAT(journal, ElementsAre("a:step", "a:step", "a:frame", "a:after"));
  journal.clear();
  world.RunFrames(1, 0.01);  // 0.01 carried + 0.01 = one more step
  EXPECT_THAT(journal, ElementsAre("a:step", "a:frame", "a:after"));
}

TEST_F(MomentsTest, ComponentsRunInSceneOrderAndContactsFollowTheStep) {
  SceneObject& parent = world.CreateObject("P");
  SceneObject& child = world.CreateObject("C", &parent.transform);
  SceneObject& other = world.CreateObject("O");
  other.SetTag("Enemy");
  parent.AddComponent<Recorder>(journal, "p");
  child.AddComponent<Recorder>(journal, "c");
  world.SetPhysicsStepper([&](float) {
    // This entry has no colon, so the filter below drops it and a separate search confirms that
    // the stepper ran.
    journal.push_back("physics");
    child.SendContact({&other});
    child.SendTriggerEnter({&other});
  });
  world.RunFrames(1, 0.02);
  EXPECT_THAT(test_support::Only(journal, ":"),
              ElementsAre("p:create", "p:activate", "c:create", "c:activate", "p:first", "c:first", "p:step",
                          "c:step", "c:contact:Enemy", "c:trigger:Enemy", "p:frame", "c:frame", "p:after",
                          "c:after"));
  EXPECT_NE(std::find(journal.begin(), journal.end(), "physics"), journal.end());
}

TEST_F(MomentsTest, TimeScaleZeroStopsStepsButNotFrames) {
  SceneObject& a = world.CreateObject("A");
  a.AddComponent<Recorder>(journal, "a");
  int physicsSteps = 0;
  world.SetPhysicsStepper([&](float) { ++physicsSteps; });
  // Ten frames of 0.02 s add 0.2 s of unscaled time but 0 s of scaled time, so no step falls due.
  world.SetTimeScale(0);
  world.RunFrames(10, 0.02);
  EXPECT_EQ(physicsSteps, 0);
  EXPECT_EQ(test_support::Only(journal, "step").size(), 0u);
  EXPECT_EQ(test_support::Only(journal, "frame").size(), 10u);
  EXPECT_DOUBLE_EQ(world.Time().time, 0.0);
  EXPECT_NEAR(world.Time().unscaledTime, 0.2, 1e-9);

  world.SetTimeScale(-3);
  EXPECT_EQ(world.Time().timeScale, 0.0f);  // never below zero
}

TEST_F(MomentsTest, CatchUpIsBoundedAfterALongFrame) {
  SceneObject& a = world.CreateObject("A");
  a.AddComponent<Recorder>(journal, "a");
  world.RunFrames(1, 5.0);  // a five-second stall catches up at most maximumDeltaTime
  // The cast drops any fraction of a step, so one more is allowed for a remainder or rounding.
  EXPECT_LE(test_support::Only(journal, "step").size(),
            static_cast<size_t>(world.Time().maximumDeltaTime / world.Time().fixedDeltaTime) + 1);
}

TEST_F(MomentsTest, ActivationMomentsFollowTheHierarchy) {
  SceneObject& parent = world.CreateObject("P");
  SceneObject& child = world.CreateObject("C", &parent.transform);
  auto& rec = child.AddComponent<Recorder>(journal, "c");
  journal.clear();
  parent.SetActive(false);
  EXPECT_FALSE(child.ActiveInHierarchy());
  EXPECT_TRUE(child.ActiveSelf());
  child.SetActive(false);  // already inactive through the parent: nothing new
  parent.SetActive(true);  // child still switched off itself
  child.SetActive(true);
  rec.SetEnabled(false);
  rec.SetEnabled(true);
  // The first pair comes from the parent going off and the child coming back on; the second comes
  // from the component's own enabled switch.
  EXPECT_THAT(journal, ElementsAre("c:deactivate", "c:activate", "c:deactivate", "c:activate"));

  journal.clear();
  parent.SetActive(false);
  world.RunFrames(3);
  EXPECT_THAT(journal, ElementsAre("c:deactivate"));  // no first frame, no frames while inactive
}

TEST_F(MomentsTest, ComponentCreatedDuringAFrameStartsNextFrame) {
  struct Spawner : Component {
    Journal* journal;
    bool done = false;
    void EveryFrame() override {
      // Without this guard the second frame would add another Recorder and put extra entries in
      // the journal.
      if (done) return;
      done = true;
      Object().AddComponent<Recorder>(*journal, "late");
    }
  };
  SceneObject& a = world.CreateObject("A");
  a.AddComponent<Spawner>().journal = &journal;
  // Two frames of 0.001 s stay below one physics step, which keeps step entries out of the
  // expected lists.
  world.RunFrames(1, 0.001);
  EXPECT_THAT(journal, ElementsAre("late:create", "late:activate"));
  journal.clear();
  world.RunFrames(1, 0.001);
  EXPECT_THAT(journal, ElementsAre("late:first", "late:frame", "late:after"));
}

TEST_F(MomentsTest, AppPauseReachesActiveComponentsAndHooks) {
  SceneObject& a = world.CreateObject("A");
  a.AddComponent<Recorder>(journal, "a");
  SceneObject& off = world.CreateObject("Off");
  off.AddComponent<Recorder>(journal, "off");
  off.SetActive(false);
  bool hooked = false;
  world.AddAppPauseHook([&](bool paused) { hooked = paused; });
  journal.clear();
  world.SendAppPause(true);
  world.SendAppPause(false);
  world.SendAppFocus(false);
  world.SendAppFocus(true);
  // Nothing from the inactive object appears, though it holds a Recorder too.
  EXPECT_THAT(journal, ElementsAre("a:pause", "a:resume", "a:blur", "a:focus"));
  EXPECT_FALSE(hooked);
}

}  // namespace
}  // namespace engine
