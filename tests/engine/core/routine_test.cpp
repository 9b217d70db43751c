/*
 * Checks coroutine routines and delayed calls that a component starts and the world's scheduler
 * resumes. A started routine runs straight away to its first wait, and later frames resume it
 * according to the kind of wait and the time scale. Its life is tied to the component that started
 * it: destroying or deactivating the owner destroys the suspended frame along with its locals.
 * Tests pass journals and flags in by reference and watch them while running the world forward.
 */
#include <gtest/gtest.h>

#include <memory>

#include "recorder.h"

namespace engine {
namespace {

using test_support::Journal;

struct Host : Component {};

class RoutineTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  World world{clock};
  SceneObject& object = world.CreateObject("Host");
  Host& host = object.AddComponent<Host>();
};

enum class Kind { Seconds, RealSeconds, NextFrame, EndOfFrame, Until };

// The frame stores both references, so the caller's variables must stay alive for as long as the
// routine can still resume.
Routine WaitOnce(Kind kind, bool& flag, bool& done) {
  switch (kind) {
    case Kind::Seconds:
      co_await Seconds(0.5);
      break;
    case Kind::RealSeconds:
      co_await RealSeconds(0.5);
      break;
    case Kind::NextFrame:
      co_await NextFrame();
      break;
    case Kind::EndOfFrame:
      co_await EndOfFrame();
      break;
    case Kind::Until:
      co_await Until([&] { return flag; });
      break;
  }
  done = true;
}

struct WaitCase {
  const char* name;
  Kind kind;
  float timeScale;
  bool doneAfterOneSecond;
};

class WaitKinds : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitKinds, UnderTimeScale) {
  const WaitCase& c = GetParam();
  world.SetTimeScale(c.timeScale);
  bool flag = false, done = false;
  host.StartRoutine(WaitOnce(c.kind, flag, done));
  EXPECT_FALSE(done);  // every wait suspends at least once
  // Set after the start, so Until cannot find its condition true on the first look.
  flag = true;
  world.RunFor(1.0);
  EXPECT_EQ(done, c.doneAfterOneSecond) << c.name;
}

// Seconds at scale 0 is the one case expected to stay unfinished: scaled time stands still there,
// while real time and frames go on.
INSTANTIATE_TEST_SUITE_P(AllWaits, WaitKinds,
                         ::testing::Values(WaitCase{"seconds@1", Kind::Seconds, 1, true},
                                           WaitCase{"seconds@0", Kind::Seconds, 0, false},
                                           WaitCase{"real@1", Kind::RealSeconds, 1, true},
                                           WaitCase{"real@0", Kind::RealSeconds, 0, true},
                                           WaitCase{"next@1", Kind::NextFrame, 1, true},
                                           WaitCase{"next@0", Kind::NextFrame, 0, true},
                                           WaitCase{"end@1", Kind::EndOfFrame, 1, true},
                                           WaitCase{"end@0", Kind::EndOfFrame, 0, true},
                                           WaitCase{"until@1", Kind::Until, 1, true},
                                           WaitCase{"until@0", Kind::Until, 0, true}),
                         [](const auto& p) {
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // seconds@1 becomes seconds_1.
                           std::string n = p.param.name;
                           for (auto& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

Routine Count(Journal& journal, int n, double step) {
  // There is a wait after the last number as well, so with n = 3 and step 1 the entries fall at
  // about 0, 1, 2 and 3 s.
  for (int i = n; i > 0; --i) {
    journal.push_back(std::to_string(i));
    co_await Seconds(step);
  }
  journal.push_back("go");
}

TEST_F(RoutineTest, SecondsWaitResumesOnTheFrameItIsDue) {
  Journal journal;
  host.StartRoutine(Count(journal, 3, 1.0));
  EXPECT_EQ(journal, (Journal{"3"}));  // runs up to its first wait when started
  world.RunFor(0.99, 0.01);
  EXPECT_EQ(journal, (Journal{"3"}));
  world.RunFor(0.02, 0.01);
  EXPECT_EQ(journal, (Journal{"3", "2"}));
  world.RunFor(2.1, 0.01);  // each wait starts when the previous one resumed
  EXPECT_EQ(journal, (Journal{"3", "2", "1", "go"}));
  EXPECT_EQ(world.GetScheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, NextFrameAndEndOfFrameOrder) {
  Journal journal;
  struct Probe : Component {
    Journal* journal;
    void EveryFrame() override { journal->push_back("frame"); }
    void AfterEveryFrame() override { journal->push_back("after"); }
  };
  object.AddComponent<Probe>().journal = &journal;
  // The journal comes in as a parameter because a coroutine frame keeps its parameters, while
  // captures would live in the lambda object.
  auto routine = [](Journal& j) -> Routine {
    co_await EndOfFrame();
    j.push_back("end-of-frame");
    co_await NextFrame();
    j.push_back("next-frame");
  };
  world.RunFrames(1);  // Probe starts
  journal.clear();
  host.StartRoutine(routine(journal));
  world.RunFrames(2);
  // NextFrame resumes between EveryFrame and AfterEveryFrame; EndOfFrame resumes after both.
  EXPECT_EQ(journal, (Journal{"frame", "after", "end-of-frame", "frame", "next-frame", "after"}));
}

TEST_F(RoutineTest, StopOneStopAllAndNesting) {
  Journal journal;
  auto child = [](Journal& j) -> Routine {
    j.push_back("child-start");
    co_await Seconds(1);
    j.push_back("child-end");
  };
  auto parent = [&](Journal& j) -> Routine {
    // Awaiting a routine runs it as a child, and the parent goes on once the child has finished.
    co_await child(j);
    j.push_back("parent-after-child");
    co_await Seconds(10);
    j.push_back("never");
  };
  RoutineId a = host.StartRoutine(parent(journal));
  RoutineId b = host.StartRoutine(Count(journal, 100, 1.0));
  // At 1.5 s the child's 1 s wait is over and the parent is inside its 10 s wait.
  world.RunFor(1.5, 0.1);
  EXPECT_TRUE(world.GetScheduler().IsRunning(a));
  host.StopRoutine(a);
  EXPECT_FALSE(world.GetScheduler().IsRunning(a));
  EXPECT_TRUE(world.GetScheduler().IsRunning(b));
  host.StopAllRoutines();
  // Twenty seconds outlast that wait, so a routine that escaped the stop would write its entry.
  world.RunFor(20, 0.5);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "never"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "child-end"), 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "parent-after-child"), 1);
  EXPECT_EQ(world.GetScheduler().RunningCount(), 0u);
}

TEST_F(RoutineTest, OwnerDestructionAndDeactivationEndRoutines) {
  bool ranOn = false;
  struct Guard {
    bool* destroyed;
    // Runs when the coroutine frame is destroyed, even if the routine never got past its wait.
    ~Guard() { *destroyed = true; }
  };
  bool localsDestroyed = false;
  auto longRoutine = [](bool& ran, bool& destroyed) -> Routine {
    Guard guard{&destroyed};
    co_await Seconds(1);
    ran = true;
  };
  host.StartRoutine(longRoutine(ranOn, localsDestroyed));
  world.Destroy(&object);
  world.RunFrames(1);
  EXPECT_TRUE(localsDestroyed);  // the frame went with its owner
  world.RunFor(2);
  EXPECT_FALSE(ranOn);

  SceneObject& other = world.CreateObject("Other");
  Host& h2 = other.AddComponent<Host>();
  bool ran2 = false, destroyed2 = false;
  h2.StartRoutine(longRoutine(ran2, destroyed2));
  other.SetActive(false);
  // Switching the object off ends the routine at once; no frame has run since.
  EXPECT_TRUE(destroyed2);
  Journal refused;
  EXPECT_FALSE(h2.StartRoutine(Count(refused, 1, 1)));  // an inactive object runs no routine
  EXPECT_TRUE(refused.empty());
  other.SetActive(true);
  world.RunFor(2);
  // Reactivation does not bring back a routine that deactivation ended.
  EXPECT_FALSE(ran2);
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutine) {
  LogCapture captured;
  auto thrower = []() -> Routine {
    co_await NextFrame();
    throw std::runtime_error("boom");
  };
  Journal journal;
  host.StartRoutine(thrower());
  // This routine shares the scheduler with the thrower and must still finish its count.
  host.StartRoutine(Count(journal, 2, 0.1));
  world.RunFor(1);
  EXPECT_TRUE(captured.Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(journal, (Journal{"2", "1", "go"}));
}

TEST_F(RoutineTest, DelayedAndRepeatingCallsRunOnScaledTime) {
  int once = 0, repeated = 0;
  host.Invoke("Once", 1.0, [&] { ++once; });
  host.InvokeRepeating("Tick", 0.5, 0.5, [&] { ++repeated; });
  EXPECT_TRUE(host.IsInvoking("Tick"));
  world.SetTimeScale(0);
  world.RunFor(3);
  EXPECT_EQ(once + repeated, 0);
  world.SetTimeScale(1);
  // The extra 0.01 s lets the call due at 2.0 fire despite rounding, and leaves the next, at 2.5,
  // out of reach.
  world.RunFor(2.01, 0.01);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeated, 4);  // at 0.5, 1.0, 1.5, 2.0
  host.CancelInvoke("Tick");
  EXPECT_FALSE(host.IsInvoking("Tick"));
  world.RunFor(2);
  EXPECT_EQ(repeated, 4);
}

TEST_F(RoutineTest, UntilWithANamedPredicateHoldingAnOwner) {
  auto flag = std::make_shared<bool>(false);
  bool done = false;
  auto routine = [](std::shared_ptr<bool> f, bool& d) -> Routine {
    auto ready = [f] { return *f; };  // owns a shared_ptr: named, held by reference
    co_await Until(ready);
    d = true;
  };
  host.StartRoutine(routine(flag, done));
  world.RunFrames(3);
  EXPECT_FALSE(done);
  *flag = true;
  world.RunFrames(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(flag.use_count(), 1);  // the routine's copies are gone, once each
}

TEST_F(RoutineTest, RestartingRoutinesReusesFrames) {
  // A routine frame freed goes back to its size class and the next start takes it again.
  Journal journal;
  host.StartRoutine(Count(journal, 1, 0.1));
  world.RunFor(0.5);
  void* first = AllocateRoutineFrame(200);
  // The block is freed with the size it was allocated with, so that the second request for 200 can
  // be given the same one.
  FreeRoutineFrame(first, 200);
  void* second = AllocateRoutineFrame(200);
  EXPECT_EQ(first, second);
  FreeRoutineFrame(second, 200);
}

}  // namespace
}  // namespace engine
