// The waiting room's counting and countdowns on the virtual clock, driven through the counts and
// remote calls a room would deliver.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/ui/text.h"
#include "game/multiplayer/delay_start_lobby.h"
#include "game/multiplayer/delay_start_waiting.h"
#include "game/multiplayer/room_rules.h"

namespace {

using game::DelayStartWaitingCont;

// The lobby's three named objects and a waiting room made the way the lobby makes it.
struct WaitingWorld {
  // The lobby objects must exist before the waiting component runs its first frame, because that
  // is when it looks them up by name. The network view is added before the component for the same
  // reason, and the constructor ends with that frame so each test starts with everything found.
  WaitingWorld() {
    world.Scenes().Register("Lobby", [this](engine::World& w) {
      panel = &w.CreateObject(DelayStartWaitingCont::kWaitingBackground);
      count = &w.CreateObject(DelayStartWaitingCont::kPlayerCountText).AddComponent<engine::Text>();
      countdown = &w.CreateObject(DelayStartWaitingCont::kCountdownText).AddComponent<engine::Text>();
    });
    world.LoadSceneNow("Lobby");
    engine::SceneObject& room = world.CreateObject(game::DelayStartLobbyCont::kWaitingRoomName);
    room.AddComponent<engine::net::NetworkView>(game::DelayStartLobbyCont::kWaitingRoomViewId);
    waiting = &room.AddComponent<DelayStartWaitingCont>();
    world.RunFrames(1);
  }
  void Frames(int n) { world.RunFrames(n); }
  void Seconds(double s) { world.RunFor(s); }

  engine::VirtualClock clock;
  engine::World world{clock};
  engine::SceneObject* panel = nullptr;
  engine::Text* count = nullptr;
  engine::Text* countdown = nullptr;
  DelayStartWaitingCont* waiting = nullptr;
};

TEST(RoomRulesTest, RoomNamesAreRoomAndThePlainNumber) {
  EXPECT_EQ(game::RoomName(0), "Room0");
  EXPECT_EQ(game::RoomName(42), "Room42");
  EXPECT_EQ(game::RoomName(9999), "Room9999");
  engine::Random::InitState(3);
  bool sawHigh = false;
  // The fixed seed makes the draws repeatable. With 5000 of them, missing every number above 9000
  // would be practically impossible for an even draw over 0 to 9999, so sawHigh catches a range
  // that is cut short.
  for (int i = 0; i < 5000; ++i) {
    const int n = game::DrawRoomNumber();
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 9999);
    sawHigh = sawHigh || n > 9000;
  }
  EXPECT_TRUE(sawHigh);
  EXPECT_EQ(game::TrueFalse(true), "True");
  EXPECT_EQ(game::TrueFalse(false), "False");
}

TEST(WaitingRoomTest, CountdownTextIsWholeSecondsWithTwoDigitsAndNeverNegative) {
  // Seconds round to the nearest whole, with halves going up: 4.5 gives 05 and 4.49 gives 04.
  // Values below zero are held at 00, so a frame that overshoots the end never shows a minus sign.
  const std::pair<float, const char*> cases[] = {{10, "10"},   {5, "05"}, {4.5f, "05"},  {4.49f, "04"},
                                                 {0.4f, "00"}, {0, "00"}, {-0.7f, "00"}, {12.6f, "13"}};
  for (auto [seconds, text] : cases)
    EXPECT_EQ(DelayStartWaitingCont::CountdownText(seconds), text) << seconds;
}

TEST(WaitingRoomTest, TheFirstFrameFindsTheLobbyObjectsAndSetsTheStartValues) {
  WaitingWorld w;
  EXPECT_EQ(w.waiting->waitingPanel.Get(), w.panel);
  EXPECT_EQ(w.waiting->view.Get(), w.waiting->Object().GetComponent<engine::net::NetworkView>());
  EXPECT_EQ(w.waiting->view->ViewId(), 55u);
  EXPECT_FLOAT_EQ(w.waiting->timerToStarGame, 10);
  EXPECT_FLOAT_EQ(w.waiting->fullGameTimer, 5);
}

TEST(WaitingRoomTest, AlonePlayerSeesOneOfTwoAndTenHeldWithThePanelUp) {
  WaitingWorld w;
  w.waiting->ApplyCount(1, 2);
  // Three seconds would bring a running countdown to 07; the text staying at 10 shows that it is
  // held while one player waits.
  w.Seconds(3);
  EXPECT_EQ(w.count->text, "1:2");
  EXPECT_EQ(w.countdown->text, "10");
  EXPECT_TRUE(w.panel->ActiveSelf());
  EXPECT_FALSE(w.waiting->startingGame);
}

TEST(WaitingRoomTest, AFullRoomCountsDownFromFiveAndStarts) {
  WaitingWorld w;
  w.waiting->ApplyCount(2, 2);
  // Once this call has arrived in a full room, the panel is expected to be down, not up.
  w.waiting->RPC_ShowPanel("WaitingBackground");
  w.Frames(1);
  EXPECT_EQ(w.count->text, "2:2");
  EXPECT_EQ(w.countdown->text, "05");
  EXPECT_FALSE(w.panel->ActiveSelf());
  // Two of the five seconds are gone, so the text reads 03 and the start is still ahead.
  w.Seconds(2);
  EXPECT_EQ(w.countdown->text, "03");
  EXPECT_FALSE(w.waiting->startingGame);
  // The total is now a little over five seconds, enough to cross zero whatever the frame length
  // left over.
  w.Seconds(3.1);
  EXPECT_TRUE(w.waiting->startingGame);
  EXPECT_EQ(w.countdown->text, "00");
}

TEST(WaitingRoomTest, TheMastersTimerOnlyLowersTheJoinersFullCountdown) {
  WaitingWorld w;
  w.waiting->ApplyCount(2, 2);
  w.Frames(1);
  // The master was alone: it sends its held 10, which does not raise the full countdown.
  w.waiting->RPC_SendTimer(10);
  // The received value goes straight into the shown timer and the not-full timer; only the full
  // countdown is guarded against being raised.
  EXPECT_FLOAT_EQ(w.waiting->timerToStarGame, 10);
  EXPECT_FLOAT_EQ(w.waiting->notFullGameTimer, 10);
  EXPECT_LT(w.waiting->fullGameTimer, 5);
  w.Frames(1);
  EXPECT_LT(w.waiting->timerToStarGame, 5);  // overwritten by the full countdown
  // A smaller value does lower it.
  w.waiting->RPC_SendTimer(2);
  // 2 is below the nearly 5 seconds left, so it is taken. One more frame leaves slightly less than
  // 2, which still rounds to 02.
  EXPECT_FLOAT_EQ(w.waiting->fullGameTimer, 2);
  w.Frames(1);
  EXPECT_EQ(w.countdown->text, "02");
}

TEST(WaitingRoomTest, AFullRoomTakesOverFromTheNotFullCountdown) {
  WaitingWorld w;
  // Two players reach the minimum but do not fill a room of three, so the slower countdown runs:
  // 10 minus 3 seconds gives 07.
  w.waiting->ApplyCount(2, 3);
  w.Seconds(3);
  EXPECT_EQ(w.count->text, "2:3");
  EXPECT_TRUE(w.waiting->readyToCountdown);
  EXPECT_EQ(w.countdown->text, "07");
  // The third player switches the display to the full countdown, which starts at its own 5 instead
  // of going on from 7.
  w.waiting->ApplyCount(3, 3);
  w.Frames(1);
  EXPECT_TRUE(w.waiting->readyToStart);
  EXPECT_TRUE(w.waiting->readyToCountdown);
  EXPECT_EQ(w.countdown->text, "05");
}

TEST(WaitingRoomTest, LeavingKeepsTheFullCountdownWhileTheMinimumStays) {
  WaitingWorld w;
  w.waiting->ApplyCount(3, 3);
  w.Seconds(1);
  w.waiting->ApplyCount(2, 3);  // one left; two is still enough
  w.Seconds(1);
  // Readiness is not withdrawn when the room is no longer full, so the same countdown runs on: 5
  // minus 1 minus 1 gives 03.
  EXPECT_TRUE(w.waiting->readyToStart);
  EXPECT_EQ(w.countdown->text, "03");
}

TEST(WaitingRoomTest, DroppingUnderTheMinimumResetsBothCountdownsAndShowsThePanel) {
  WaitingWorld w;
  w.waiting->ApplyCount(2, 2);
  w.waiting->RPC_ShowPanel("WaitingBackground");
  w.Seconds(2);
  // One player is under the minimum of two. The flags are cleared and both timers refilled, so a
  // later join starts from the full 5 or 10 and not from the 3 seconds left here.
  w.waiting->ApplyCount(1, 2);
  w.Frames(1);
  EXPECT_FALSE(w.waiting->readyToStart);
  EXPECT_FALSE(w.waiting->readyToCountdown);
  EXPECT_TRUE(w.panel->ActiveSelf());
  EXPECT_FLOAT_EQ(w.waiting->fullGameTimer, 5);
  EXPECT_FLOAT_EQ(w.waiting->notFullGameTimer, 10);
  EXPECT_EQ(w.countdown->text, "10");
}

TEST(WaitingRoomTest, ADeviceThatIsNotTheMasterNeverLoadsTheRoundItself) {
  WaitingWorld w;
  int loads = 0;
  // The scene only counts its loads, so an attempt to start the round would be seen even if the
  // active scene were to change back.
  w.world.Scenes().Register(
      "Round", [&loads](engine::World&) { ++loads; }, 7);
  w.waiting->ApplyCount(2, 2);
  // Eight seconds is well past the countdown of five: the start flag is set, yet without being
  // room master the device leaves the loading to others.
  w.Seconds(8);
  EXPECT_TRUE(w.waiting->startingGame);
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(w.world.ActiveScene().Name(), "Lobby");
}

}  // namespace
