// The promises the frame makes to every component, each pinned by a case that fails when the
// promise is broken: stale references stay empty when a slot is reused, delayed calls run before
// routines, objects made during the physics steps start in the same frame, and end-of-frame
// routines come before the destroy queue.
#include <gtest/gtest.h>

#include <vector>

#include "recorder.h"

namespace engine {
namespace {

using test_support::Journal;
using test_support::Recorder;
using ::testing::ElementsAre;

class ContractTest : public ::testing::Test {
 protected:
  Journal journal;  // outlives the world, whose teardown still writes to it
  VirtualClock clock;
  World world{clock};
};

struct Plain : Component {};

TEST_F(ContractTest, AStaleRefStaysEmptyWhenItsSlotGoesToANewObject) {
  SceneObject& first = world.CreateObject("First");
  Plain& firstPart = first.AddComponent<Plain>();
  Ref<SceneObject> staleObject(first);
  Ref<Plain> stalePart(firstPart);
  const Handle objectSlot = first.GetHandle();
  const Handle partSlot = firstPart.GetHandle();
  world.Destroy(&first);
  world.RunFrames(1);

  // The freed slots are handed out again, to a new object and a new component.
  SceneObject& second = world.CreateObject("Second");
  Plain& secondPart = second.AddComponent<Plain>();
  const bool objectReused =
      second.GetHandle().index == objectSlot.index || secondPart.GetHandle().index == objectSlot.index;
  const bool partReused =
      second.GetHandle().index == partSlot.index || secondPart.GetHandle().index == partSlot.index;
  ASSERT_TRUE(objectReused && partReused) << "the slot table no longer reuses freed slots";

  EXPECT_EQ(staleObject.Get(), nullptr);
  EXPECT_FALSE(stalePart);
  EXPECT_NE(staleObject.GetHandle(), second.GetHandle());
  EXPECT_NE(stalePart.GetHandle(), secondPart.GetHandle());
  EXPECT_EQ(Ref<SceneObject>(second).Get(), &second);
}

TEST_F(ContractTest, DelayedCallsRunBeforeRoutinesDueInTheSameFrame) {
  struct Both : Component {
    Journal* journal = nullptr;
    void OnFirstFrame() override {
      StartRoutine(Wait());
      Invoke("call", 0.05, [this] { journal->push_back("call"); });
    }
    void EveryFrame() override { journal->push_back("frame"); }
    void AfterEveryFrame() override { journal->push_back("after"); }
    Routine Wait() {
      co_await Seconds(0.05);
      journal->push_back("routine");
    }
  };
  world.CreateObject("Both").AddComponent<Both>().journal = &journal;
  world.RunFrames(1, 0.01);
  journal.clear();
  world.RunFrames(1, 0.05);  // both fall due in this frame
  EXPECT_THAT(journal, ElementsAre("frame", "call", "routine", "after"));
}

TEST_F(ContractTest, ObjectsMadeDuringThePhysicsStepsStartInTheSameFrame) {
  struct StepSpawner : Component {
    Journal* journal = nullptr;
    bool done = false;
    void EveryPhysicsStep() override {
      if (done) return;
      done = true;
      GetWorld().CreateObject("Late").AddComponent<Recorder>(*journal, "late");
    }
  };
  world.CreateObject("Spawner").AddComponent<StepSpawner>().journal = &journal;
  world.RunFrames(1, 0.02);  // one physics step
  EXPECT_THAT(journal, ElementsAre("late:create", "late:activate", "late:first", "late:frame", "late:after"));
}

TEST_F(ContractTest, EndOfFrameRoutinesRunBeforeTheFramesDestructions) {
  // A routine of an object destroyed earlier in the frame still sees the end of that frame, and an
  // object destroyed by an end-of-frame routine is gone when the same frame ends.
  struct Closer : Component {
    Journal* journal = nullptr;
    Ref<SceneObject> victim;
    void OnFirstFrame() override { StartRoutine(AtTheEnd()); }
    Routine AtTheEnd() {
      co_await EndOfFrame();
      journal->push_back(Object().IsPendingDestroy() ? "end:pending" : "end:alive");
      if (victim) GetWorld().Destroy(victim.Get());
    }
  };
  struct Killer : Component {
    Ref<SceneObject> target;
    void EveryFrame() override {
      if (target) GetWorld().Destroy(target.Get());
    }
  };
  SceneObject& doomed = world.CreateObject("Doomed");
  doomed.AddComponent<Recorder>(journal, "doomed");
  SceneObject& victim = world.CreateObject("Victim");
  victim.AddComponent<Recorder>(journal, "victim");
  Closer& closer = doomed.AddComponent<Closer>();
  closer.journal = &journal;
  closer.victim = victim;
  Ref<SceneObject> doomedRef(doomed), victimRef(victim);
  world.CreateObject("Killer").AddComponent<Killer>().target = doomedRef;

  // One frame: the routine starts on the first frame and waits for this frame's end; the killer
  // destroys "Doomed" in its EveryFrame.
  world.RunFrames(1);
  EXPECT_THAT(test_support::Only(journal, "end:"), ElementsAre("end:pending"));
  EXPECT_FALSE(doomedRef);
  EXPECT_FALSE(victimRef);  // destroyed by the routine, in the same frame
  EXPECT_EQ(world.Find("Victim"), nullptr);
  EXPECT_EQ(test_support::Only(journal, ":destroy").size(), 2u);
  EXPECT_EQ(world.GetScheduler().RunningCount(), 0u);
}

TEST_F(ContractTest, ADestroyChainLongerThanTheQueuesRoundsIsReportedAndFinishedNextFrame) {
  // Each link destroys the next in its last moments, by turns the next link alone (a component,
  // the queue's next round) and the next link's object (the same round): two links a round.
  struct Link : Component {
    Ref<SceneObject> next;
    bool componentOnly = false;
    void OnDestroy() override {
      if (!next) return;
      if (componentOnly)
        GetWorld().Destroy(next->GetComponent<Link>());
      else
        GetWorld().Destroy(next.Get());
    }
  };
  constexpr size_t kLinks = 40;
  std::vector<SceneObject*> objects;
  std::vector<Link*> links;
  for (size_t i = 0; i < kLinks; ++i) {
    objects.push_back(&world.CreateObject("Link"));
    links.push_back(&objects.back()->AddComponent<Link>());
    links.back()->componentOnly = i % 2 == 0;
  }
  for (size_t i = 0; i + 1 < kLinks; ++i)
    links[i]->next = objects[i + 1];
  Ref<Link> last(links.back());
  LogCapture capture;
  world.Destroy(objects.front());
  world.RunFrames(1);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "destroy queue"));
  EXPECT_TRUE(last);  // not reached in this frame
  world.RunFrames(1);
  EXPECT_FALSE(last);
}

}  // namespace
}  // namespace engine
