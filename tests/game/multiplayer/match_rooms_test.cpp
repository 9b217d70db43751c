// The match over a real switchback-rooms server: this world plays one side on the virtual clock, a
// bare client plays the room master on the other. What the other device sends (a pause, a skin,
// its defeat) reaches the match; when the rival or the connection goes, the match ends without a
// winner.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/net/room_client.h"
#include "engine/net/room_protocol.h"
#include "engine/ui/text.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/generator_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_notes.h"
#include "game/multiplayer/remote_call_watch.h"
#include "match_world.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using match_test::MatchWorld;

constexpr uint32_t kControllerView = game::match_names::kControllerViewId;

// The other device connects, makes a room for two and is its master; this world's client joins it.
void MeetInRoom(test_support::RoomsProcess& rooms, test_support::RecordingClient& master,
                engine::net::RoomClient& client, MatchWorld& w, const std::string& room) {
  ASSERT_TRUE(master.client.Connect(master.Settings(rooms.Url(), "master")));
  ASSERT_TRUE(test_support::PollUntil({&master.client}, [&] { return master.client.IsConnectedAndReady(); }));
  ASSERT_TRUE(master.client.CreateRoom(room, {.maxPlayers = 2}));
  ASSERT_TRUE(test_support::PollUntil({&master.client}, [&] { return master.client.InRoom(); }));
  test_support::RecordingClient joinerSettings;
  ASSERT_TRUE(client.Connect(joinerSettings.Settings(rooms.Url(), "joiner")));
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] { return client.IsConnectedAndReady(); }));
  ASSERT_TRUE(client.JoinRoom(room));
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
    master.client.Poll();
    return client.InRoom();
  }));
}

TEST(MatchRoomsTest, TheRivalsCallsReachTheMatchAndItsDefeatIsThisDevicesWin) {
  test_support::RoomsProcess rooms;
  MatchWorld w(MatchWorld::Quiet(), 0, false);
  engine::Prefs::SetInt("currentSkin", 2);
  w.world.Scenes().Register("Empty", [](engine::World&) {});
  auto client = std::make_unique<engine::net::RoomClient>(&w.world);
  client->PollEveryFrame();

  // The other device made the room and is its master; this one joins it and opens the match.
  test_support::RecordingClient master;
  ASSERT_NO_FATAL_FAILURE(MeetInRoom(rooms, master, *client, w, "Room17"));
  EXPECT_FALSE(client->IsMasterClient());
  w.Load();
  auto& notes = w.world.CreateObject("Notes").AddComponent<game::MatchNotes>();
  w.world.CreateObject("Watch").AddComponent<game::RemoteCallWatch>();
  engine::LogCapture log;
  engine::SceneObject& note = w.world.CreateObject("Note");
  note.SetActive(false);
  notes.note = &note;
  notes.text = &note.AddComponent<engine::Text>();

  // The character went out through the room, with this device's skin for the rival.
  ASSERT_NE(w.Controller().LocalPlayer(), nullptr);
  auto heardSkin = [&] {
    for (const auto& call : master.calls)
      if (call.viewId == kControllerView && call.method == "SendSpriteToEnemy") return true;
    return false;
  };
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
    master.client.Poll();
    return heardSkin();
  }));
  for (const auto& call : master.calls) {
    if (call.method != "SendSpriteToEnemy") continue;
    ASSERT_EQ(call.args.size(), 1u);
    EXPECT_EQ(std::get<int32_t>(call.args[0]), 2);
  }
  // Not the room master: nothing is spawned here.
  w.world.RunFrames(30);
  EXPECT_FALSE(w.match.generator->SpawnsHere());
  EXPECT_EQ(w.match.generator->Spawned(), 0);

  // The rival pauses: both devices stand still.
  const engine::net::RpcArgs none;
  ASSERT_TRUE(master.client.SendRpc(kControllerView, "PauseOn", engine::net::RpcTarget::Others, none));
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] { return w.Controller().isWaitOnPause; }));
  EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
  w.Controller().PauseOff();
  // A pause pressed here reaches the rival too.
  w.Controller().PauseToAll();
  EXPECT_TRUE(w.Controller().isWaitOnPause);
  auto heardPause = [&] {
    for (const auto& call : master.calls)
      if (call.viewId == kControllerView && call.method == "PauseOn") return true;
    return false;
  };
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
    master.client.Poll();
    return heardPause();
  }));
  w.Controller().PauseOff();

  // A skin that is not in the list is dropped; a call for a view nobody has is ignored.
  const engine::net::RpcArgs badSkin{int32_t{99}};
  ASSERT_TRUE(
      master.client.SendRpc(kControllerView, "SendSpriteToEnemy", engine::net::RpcTarget::Others, badSkin));
  ASSERT_TRUE(master.client.SendRpc(901, "PauseOn", engine::net::RpcTarget::Others, none));
  // Both calls come over the real network on the real clock: wait for their warnings, not for an
  // amount of virtual time.
  EXPECT_TRUE(test_support::RunUntil({&w.world}, [&] {
    return log.Contains(engine::LogLevel::Warning, "skin 99 is not in the list") &&
           log.Contains(engine::LogLevel::Warning, "for view 901");
  })) << log.Joined();
  EXPECT_TRUE(w.Controller().isPlay);

  // The rival crashed: this device wins and is paid.
  ASSERT_TRUE(
      master.client.SendRpc(kControllerView, "GameOverWinPanel", engine::net::RpcTarget::Others, none));
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] { return w.winPanel->ActiveSelf(); }));
  EXPECT_EQ(engine::Prefs::GetInt("coin", 0), 0);  // -1 to enter, +1 for the win

  // A departure after the result changes nothing: the win stays, no departure panel.
  notes.controller = &w.Controller();
  ASSERT_TRUE(master.client.LeaveRoom(false));
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
    master.client.Poll();
    return notes.Final();
  }));
  EXPECT_TRUE(w.winPanel->ActiveSelf());
  EXPECT_FALSE(w.departurePanel->ActiveSelf());
  EXPECT_FALSE(notes.Shown());
  EXPECT_EQ(engine::Prefs::GetInt("coin", 0), 0);

  w.world.LoadSceneNow("Empty");  // the listeners go before the client
}

// The rival leaves for good, or the room service goes: the match is over with no winner, on a
// panel that says which; the entry price stays paid, nothing is spawned any more, the clock stands.
TEST(MatchRoomsTest, ADepartureEndsTheMatchWithoutAWinnerOnAPanelThatSaysWhatHappened) {
  enum class Departure { RivalLeaves, ServerStops, ServerKilled };
  struct Case {
    const char* what;
    Departure departure;
    std::string_view title;
  };
  const Case cases[] = {
      {"the rival leaves", Departure::RivalLeaves, game::MatchNotes::kOpponentLeft},
      {"the room server stops", Departure::ServerStops, game::MatchNotes::kConnectionLost},
      {"the room server is killed", Departure::ServerKilled, game::MatchNotes::kConnectionLost},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::RoomsProcess rooms;
    MatchWorld w(MatchWorld::Quiet(), 0, false);
    w.world.Scenes().Register("Empty", [](engine::World&) {});
    auto client = std::make_unique<engine::net::RoomClient>(&w.world);
    client->PollEveryFrame();
    // This device is the room master here: it spawns while the match is on.
    test_support::RecordingClient rival;
    ASSERT_TRUE(client->Connect(rival.Settings(rooms.Url(), "master")));
    ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] { return client->IsConnectedAndReady(); }));
    ASSERT_TRUE(client->CreateRoom("Room19", {.maxPlayers = 2}));
    ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] { return client->InRoom(); }));
    ASSERT_TRUE(rival.client.Connect(rival.Settings(rooms.Url(), "rival")));
    ASSERT_TRUE(test_support::PollUntil({&rival.client}, [&] { return rival.client.IsConnectedAndReady(); }));
    ASSERT_TRUE(rival.client.JoinRoom("Room19"));
    ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
      rival.client.Poll();
      return client->CurrentRoom()->PlayerCount() == 2;
    }));
    w.Load();
    w.match.buffs->buffClonePlayer = false;  // the character lives through the test
    auto& notes = w.world.CreateObject("Notes").AddComponent<game::MatchNotes>();
    notes.controller = &w.Controller();
    engine::SceneObject& note = w.world.CreateObject("Note");
    note.SetActive(false);
    notes.note = &note;
    notes.text = &note.AddComponent<engine::Text>();
    w.Seconds(1);
    ASSERT_GT(w.match.generator->Spawned(), 0);

    if (c.departure == Departure::RivalLeaves) {
      ASSERT_TRUE(rival.client.LeaveRoom(false));
    }
    if (c.departure == Departure::ServerStops) rooms.Stop();
    if (c.departure == Departure::ServerKilled) rooms.Kill();
    ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
      rival.client.Poll();
      return w.departurePanel->ActiveSelf();
    }));
    EXPECT_EQ(w.departureTitle->text, c.title);
    EXPECT_TRUE(w.Controller().Over());
    EXPECT_FALSE(w.Controller().isPlay);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_FALSE(w.winPanel->ActiveSelf());
    EXPECT_FALSE(w.losePanel->ActiveSelf());
    EXPECT_FALSE(notes.Shown());
    EXPECT_EQ(engine::Prefs::GetInt("coin", 0), -1);  // entered, not paid
    // The round stays where it ended: nothing more is spawned, the score stands.
    const int spawned = w.match.generator->Spawned(), score = w.Controller().score;
    engine::Time::SetTimeScale(1);  // even with the clock running again
    w.Seconds(2);
    EXPECT_EQ(w.match.generator->Spawned(), spawned);
    EXPECT_EQ(w.Controller().score, score);
    w.world.LoadSceneNow("Empty");
  }
}

TEST(MatchRoomsTest, ASilentRivalIsWaitedForAndTheNoteGoesWhenItIsHeardAgain) {
  test_support::RoomsProcess rooms;
  MatchWorld w(MatchWorld::Quiet(), 0, false);
  w.world.Scenes().Register("Empty", [](engine::World&) {});
  auto client = std::make_unique<engine::net::RoomClient>(&w.world);
  client->PollEveryFrame();
  test_support::RecordingClient master;
  ASSERT_NO_FATAL_FAILURE(MeetInRoom(rooms, master, *client, w, "Room18"));
  w.Load();
  auto& notes = w.world.CreateObject("Notes").AddComponent<game::MatchNotes>();
  engine::SceneObject& note = w.world.CreateObject("Note");
  note.SetActive(false);
  notes.note = &note;
  notes.text = &note.AddComponent<engine::Text>();

  // The rival's character comes through the room, and its positions with it.
  constexpr uint32_t kRivalView = (1u << engine::net::kActorShift) | 1;
  engine::net::wire::Message made;
  made.kind = engine::net::wire::Kind::Instantiate;
  made.viewId = kRivalView;
  made.path = game::match_names::kPlayerPath;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(engine::net::wire::Encode(made, bytes));
  ASSERT_TRUE(master.client.SendRawForTesting(bytes));
  auto rivalMoves = [&] {
    return master.client.SendPosition(kRivalView, {0, -static_cast<float>(w.world.Time().unscaledTime), 0},
                                      {}, static_cast<uint32_t>(w.world.Time().unscaledTime * 1000));
  };
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
    rivalMoves();
    master.client.Poll();
    return client->FindView(kRivalView) != nullptr;
  }));
  w.Seconds(1);
  EXPECT_FALSE(notes.Shown());
  // Silent for longer than the note's limit (on this world's clock): the note says so.
  w.Seconds(game::MatchNotes::kSilentSeconds + 0.2);
  ASSERT_TRUE(notes.Shown());
  EXPECT_EQ(notes.text->text, game::MatchNotes::kWaitingForRival);
  EXPECT_FALSE(notes.Final());
  // Heard again: the note goes.
  ASSERT_TRUE(test_support::RunUntil({&w.world}, [&] {
    rivalMoves();
    master.client.Poll();
    return !notes.Shown();
  }));
  w.world.LoadSceneNow("Empty");
}

}  // namespace
