// Remote copies are drawn between the two snapshots around "now minus the interpolation delay",
// and hold the newest one rather than guess ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_view.h"

namespace {

using namespace engine;
using namespace engine::net;

// Puts a view and a transform on one object and runs a first frame so that the component has
// started before snapshots arrive. Snapshot times are on the world's unscaled clock.
class NetworkTransformTest : public ::testing::Test {
 protected:
  NetworkTransformTest() {
    SceneObject& object = world.CreateObject("Remote");
    object.AddComponent<NetworkView>();
    sync = &object.AddComponent<NetworkTransform>();
    sync->interpolationDelay = 0.1f;
    world.RunFrames(1, 0.5);  // started, at 0.5 s
  }
  float XAt(double seconds) {
    // Runs only the time still missing, in steps of 0.01 s, so the moments asked for within a test
    // must go forward.
    world.RunFor(seconds - world.Time().unscaledTime, 0.01);
    return sync->Object().transform.Position().x;
  }

  VirtualClock clock;
  World world{clock};
  NetworkTransform* sync = nullptr;
};

TEST_F(NetworkTransformTest, DrawsBetweenTheSnapshotsAroundTheDelayedMoment) {
  sync->ReceiveSnapshot(1.0, {0, 0, 0}, Quat::Identity());
  sync->ReceiveSnapshot(1.1, {10, 0, 0}, Quat::Identity());
  // The position covers 10 units in 0.1 s, so one 0.01 s step is a whole unit and the tolerance of
  // 0.2 allows only 2 ms of error.
  EXPECT_NEAR(XAt(1.15), 5.0f, 0.2f);  // render time 1.05: half way
  EXPECT_NEAR(XAt(1.19), 9.0f, 0.2f);
}

TEST_F(NetworkTransformTest, HoldsTheNewestSnapshotWhenNoNewerCame) {
  sync->ReceiveSnapshot(1.0, {0, 0, 0}, Quat::Identity());
  sync->ReceiveSnapshot(1.1, {10, 2, 0}, Quat::Identity());
  EXPECT_FLOAT_EQ(XAt(3.0), 10.0f);
  EXPECT_FLOAT_EQ(sync->Object().transform.Position().y, 2.0f);
}

TEST_F(NetworkTransformTest, WaitsAtTheOldestSnapshotWhileAllAreAhead) {
  // Stamped with the current time, 0.5, and drawn at 0.52 - 0.1 = 0.42, the snapshot still lies in
  // the future.
  sync->ReceiveSnapshot(world.Time().unscaledTime, {4, 0, 0}, Quat::Identity());
  EXPECT_FLOAT_EQ(XAt(world.Time().unscaledTime + 0.02), 4.0f);
}

TEST_F(NetworkTransformTest, RotationsBlendTheShortWay) {
  sync->ReceiveSnapshot(1.0, {}, Quat::FromZ(10));
  sync->ReceiveSnapshot(1.1, {}, Quat::FromZ(30));
  XAt(1.15);
  EXPECT_NEAR(sync->Object().transform.EulerZ(), 20.0f, 0.5f);
}

TEST_F(NetworkTransformTest, TheBufferKeepsTheNewestSnapshots) {
  // The forty snapshots run from 1.0 to 2.95 s. Sixteen remain, and x = 39 shows that the last one
  // is among them.
  for (int i = 0; i < 40; ++i)
    sync->ReceiveSnapshot(1.0 + i * 0.05, {static_cast<float>(i), 0, 0}, Quat::Identity());
  EXPECT_EQ(sync->BufferedSnapshots(), 16);
  EXPECT_FLOAT_EQ(XAt(10.0), 39.0f);
}

// Positions outside ENet keep no sequence: a late snapshot must not become the newest, nor bend
// the path drawn between the ones around it; one with the newest's time replaces it.
TEST(NetworkTransformOrder, ALateSnapshotIsDroppedAndTheNewestKept) {
  struct Arrival {
    double arrival, sent;
    float x;
  };
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    int buffered;
    float held;  // where the copy stands once nothing newer comes
  };
  const std::vector<Case> cases = {
      {"sent between the two it follows", {{1.0, 1.0, 0}, {1.1, 1.1, 10}, {1.12, 1.05, 99}}, 2, 10},
      {"older than every buffered one", {{1.0, 1.0, 0}, {1.1, 1.1, 10}, {1.2, 0.9, 99}}, 2, 10},
      {"the newest's time again", {{1.0, 1.0, 0}, {1.1, 1.1, 10}, {1.12, 1.1, 20}}, 2, 20},
      {"a newer one after a late one",
       {{1.0, 1.0, 0}, {1.1, 1.1, 10}, {1.12, 1.05, 99}, {1.2, 1.2, 30}},
       3,
       30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock;
    World world{clock};
    SceneObject& object = world.CreateObject("Remote");
    object.AddComponent<NetworkView>();
    auto& sync = object.AddComponent<NetworkTransform>();
    world.RunFrames(1, 0.5);
    for (const Arrival& a : c.arrivals)
      sync.ReceiveSnapshot(a.arrival, a.sent, {a.x, 0, 0}, Quat::Identity());
    EXPECT_EQ(sync.BufferedSnapshots(), c.buffered);
    float lowest = 1e9f, highest = -1e9f;
    while (world.Time().unscaledTime < 3.0) {
      world.RunFrames(1, 0.01);
      lowest = std::min(lowest, object.transform.Position().x);
      highest = std::max(highest, object.transform.Position().x);
    }
    EXPECT_FLOAT_EQ(object.transform.Position().x, c.held);
    EXPECT_GE(lowest, 0.0f);
    EXPECT_LE(highest, c.held);  // the late one's 99 is never drawn
  }
}

}  // namespace
