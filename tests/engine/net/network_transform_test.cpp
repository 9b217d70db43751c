// Remote copies are drawn between the two snapshots around "now minus the interpolation delay",
// and hold the newest one rather than guess ahead.
#include <gtest/gtest.h>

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

}  // namespace
