// The lobby and the waiting room against a real switchback-rooms server: a world runs the lobby
// scene on the virtual clock (its client polls at frame start), a bare client plays the other
// device. The server answers in real time, so the waits are bounded in real time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"
#include "engine/ui/text.h"
#include "game/multiplayer/delay_start_lobby.h"
#include "game/multiplayer/delay_start_waiting.h"
#include "game/multiplayer/lobby_status.h"
#include "game/multiplayer/network_controller.h"
#include "game/multiplayer/room_rules.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using game::DelayStartWaitingCont;

class LobbyWorld {
 public:
  explicit LobbyWorld(const std::string& url) {
    client.PollEveryFrame();
    world.Scenes().Register(
        "MenuScene", [](engine::World&) {}, 0);
    world.Scenes().Register(
        "Round", [](engine::World&) {}, 7);
    world.Scenes().Register("Lobby", [this, url](engine::World& w) {
      w.CreateObject(DelayStartWaitingCont::kWaitingBackground);
      count = &w.CreateObject(DelayStartWaitingCont::kPlayerCountText).AddComponent<engine::Text>();
      countdown = &w.CreateObject(DelayStartWaitingCont::kCountdownText).AddComponent<engine::Text>();
      status = &w.CreateObject("Status").AddComponent<engine::Text>();
      w.CreateObject("LobbyStatus").AddComponent<game::LobbyStatus>().label = status;
      network = &w.CreateObject("NetworkController").AddComponent<game::NetworkController>();
      network->settings = test_support::RecordingClient().Settings(url);
      network->reconnectSeconds = 1;
      lobby = &w.CreateObject("DelayStartLobbyCont").AddComponent<game::DelayStartLobbyCont>();
      lobby->delayCancelButton = &w.CreateObject("Cancel");
      w.CreateObject("DelayStartRoomCont").AddComponent<game::DelayStartRoomCont>();
    });
    world.LoadSceneNow("Lobby");
  }
  // The scene's listeners go before the client they registered with.
  ~LobbyWorld() { world.LoadSceneNow("MenuScene"); }
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = test_support::kAnswerLimit) {
    return test_support::RunUntil({&world}, done, limit);
  }
  DelayStartWaitingCont* Waiting() {
    engine::SceneObject* room = lobby ? lobby->WaitingRoom() : nullptr;
    return room ? room->GetComponent<DelayStartWaitingCont>() : nullptr;
  }

  engine::VirtualClock clock;
  engine::World world{clock};
  engine::net::RoomClient client{&world};
  engine::Text *count = nullptr, *countdown = nullptr, *status = nullptr;
  game::NetworkController* network = nullptr;
  game::DelayStartLobbyCont* lobby = nullptr;
};

TEST(LobbyRoomsTest, AloneTheLobbyMakesARoomThatTheNextPlayerFindsAndTheMasterStartsTheMatch) {
  test_support::RoomsProcess rooms;
  LobbyWorld w(rooms.Url());
  EXPECT_EQ(w.status->text, "");
  ASSERT_TRUE(w.RunUntil([&] { return w.client.InRoom() && w.Waiting(); })) << rooms.ServiceLog();
  const std::string name = w.client.CurrentRoom()->Name();
  EXPECT_EQ(name.rfind("Room", 0), 0u);
  EXPECT_TRUE(w.client.IsMasterClient());
  EXPECT_TRUE(w.client.AutomaticallySyncScene());
  EXPECT_EQ(w.client.CurrentRoom()->MaxPlayers(), 2);
  EXPECT_EQ(w.lobby->WaitingRoom()->GetComponent<engine::net::NetworkView>()->ViewId(), 55u);
  w.world.RunFrames(30);
  EXPECT_EQ(w.count->text, "1:2");
  EXPECT_EQ(w.countdown->text, "10");
  EXPECT_EQ(w.status->text, "In " + name);

  // The other device joins at random and finds this room; the master hands it its countdown.
  test_support::RecordingClient other;
  ASSERT_TRUE(other.client.Connect(other.Settings(rooms.Url(), "other")));
  ASSERT_TRUE(test_support::PollUntil({&other.client}, [&] { return other.client.IsConnectedAndReady(); }));
  ASSERT_TRUE(other.client.JoinRandomRoom());
  auto heard = [&](const char* method) {
    for (const auto& call : other.calls)
      if (call.viewId == 55 && call.method == method) return &call;
    return static_cast<const test_support::HeardCall*>(nullptr);
  };
  ASSERT_TRUE(w.RunUntil([&] {
    other.client.Poll();
    return heard("RPC_SendTimer") && heard("RPC_ShowPanel");
  }));
  EXPECT_EQ(other.client.CurrentRoom()->Name(), name);
  const auto* timer = heard("RPC_SendTimer");
  ASSERT_EQ(timer->args.size(), 1u);
  // The master's held value while alone (a whole number may travel as an int).
  const auto* asFloat = std::get_if<float>(&timer->args[0]);
  const auto* asInt = std::get_if<int32_t>(&timer->args[0]);
  ASSERT_TRUE(asFloat || asInt);
  EXPECT_NEAR(asFloat ? *asFloat : static_cast<float>(*asInt), 10, 0.01);
  EXPECT_EQ(w.count->text, "2:2");
  EXPECT_TRUE(w.Waiting()->readyToStart);

  // Five seconds of the full countdown later the master closes the room and loads index 7.
  w.world.RunFor(4.5);
  EXPECT_EQ(w.world.ActiveScene().Name(), "Lobby");
  ASSERT_TRUE(w.RunUntil([&] {
    other.client.Poll();
    return w.world.ActiveScene().Name() == "Round";
  }));
  EXPECT_FALSE(w.client.CurrentRoom()->IsOpen());
  ASSERT_TRUE(
      test_support::PollUntil({&other.client}, [&] { return !other.client.CurrentRoom()->IsOpen(); }));
}

TEST(LobbyRoomsTest, CancelLeavesDisconnectsAndOpensTheMenu) {
  test_support::RoomsProcess rooms;
  LobbyWorld w(rooms.Url());
  ASSERT_TRUE(w.RunUntil([&] { return w.client.InRoom(); }));
  w.lobby->Connect();  // a second join routine (a button), whose join the client refuses in a room
  EXPECT_EQ(w.lobby->JoinRoutinesStarted(), 2);
  w.lobby->DelayCancel();
  EXPECT_FALSE(w.lobby->delayCancelButton->ActiveSelf());
  EXPECT_FALSE(w.client.IsConnected());
  w.world.RunFrames(1);
  EXPECT_EQ(w.world.ActiveScene().Name(), "MenuScene");
  ASSERT_TRUE(w.RunUntil([&] { return w.client.State() == engine::net::ConnectionState::Disconnected; }));
  w.world.RunFor(3);  // a disconnect the player asked for is not undone
  EXPECT_EQ(w.client.State(), engine::net::ConnectionState::Disconnected);
}

TEST(LobbyRoomsTest, AnUnreachableServiceShowsConnectingAndIsTriedAgain) {
  // A loopback port held by a socket that never answers, so no server can be there.
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "udp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  LobbyWorld w(url);
  w.world.RunFrames(2);
  EXPECT_EQ(w.status->text, game::LobbyStatus::kConnecting);
  ASSERT_TRUE(w.RunUntil([&] { return w.network->ConnectAttempts() >= 2; }, std::chrono::seconds(30)));
  EXPECT_EQ(w.status->text, game::LobbyStatus::kConnecting);
  EXPECT_FALSE(w.client.InRoom());
  w.lobby->DelayCancel();
  w.world.RunFrames(1);
  EXPECT_EQ(w.world.ActiveScene().Name(), "MenuScene");
  close(silent);
}

TEST(LobbyRoomsTest, TwoLobbiesOpenedInTheSameSecondShareARoom) {
  test_support::RoomsProcess rooms;
  // Two devices, each its own lobby scene, opened together and run frame by frame side by side:
  // both join at random, find nothing, and create at the same moment.
  const auto openedAt = std::chrono::steady_clock::now();
  LobbyWorld a(rooms.Url());
  LobbyWorld b(rooms.Url());
  ASSERT_TRUE(test_support::RunUntil(
      {&a.world, &b.world},
      [&] {
        return a.client.InRoom() && b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2 &&
               b.client.CurrentRoom()->PlayerCount() == 2;
      },
      std::chrono::seconds(10)))
      << rooms.ServiceLog();
  EXPECT_EQ(a.client.CurrentRoom()->Name(), b.client.CurrentRoom()->Name());
  EXPECT_NE(a.client.IsMasterClient(), b.client.IsMasterClient());
  // For the record (the lobby's own 0.3 s wait runs on the virtual clock here).
  std::printf("[ figure ] both lobbies in one room after %.3f s of real time, %.2f s of game time\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - openedAt).count(),
              a.world.Time().unscaledTime);
}

TEST(LobbyRoomsTest, WhenTheRoomServerGoesAwayTheLobbyForgetsTheRoomItWasIn) {
  test_support::RoomsProcess rooms;
  LobbyWorld w(rooms.Url());
  ASSERT_TRUE(w.RunUntil([&] { return w.client.InRoom() && w.Waiting(); })) << rooms.ServiceLog();
  w.world.RunFrames(2);
  ASSERT_EQ(w.count->text, "1:2");
  rooms.Kill();
  ASSERT_TRUE(w.RunUntil([&] { return !w.client.IsConnected(); }, std::chrono::seconds(30)));
  w.world.RunFrames(2);
  EXPECT_EQ(w.status->text, game::LobbyStatus::kConnecting);
  EXPECT_EQ(w.count->text, "0:2");  // not the lost room's count
  EXPECT_EQ(w.lobby->WaitingRoom(), nullptr);
}

TEST(LobbyRoomsTest, WithoutARoomServiceAddressTheLobbySaysSoOnce) {
  const engine::net::RoomSettings stored = engine::net::RoomClient::ProjectSettings();
  engine::net::RoomClient::SetProjectSettings({});
  engine::LogCapture log;
  {
    LobbyWorld w("");
    w.network->settings = {};  // the project's settings, which hold no address
    w.world.RunFor(12);        // several retry intervals of the lobby
    EXPECT_EQ(w.status->text, game::LobbyStatus::kNotSetUp);
    EXPECT_EQ(w.network->ConnectAttempts(), 1);
  }
  int said = 0;
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.text.find("want udp://HOST:PORT"), std::string::npos) << line.text;
    if (line.text.find("no room service address is set") != std::string::npos) ++said;
  }
  EXPECT_EQ(said, 1) << log.Joined();
  engine::net::RoomClient::SetProjectSettings(stored);
}

TEST(LobbyRoomsTest, ANameAlreadyTakenIsRetriedWithANewNumber) {
  test_support::RoomsProcess rooms;
  // Another device holds a closed room under the number the lobby will draw first.
  engine::Random::InitState(77);
  const std::string taken = game::RoomName(game::DrawRoomNumber());
  test_support::RecordingClient other;
  ASSERT_TRUE(other.client.Connect(other.Settings(rooms.Url(), "other")));
  ASSERT_TRUE(test_support::PollUntil({&other.client}, [&] { return other.client.IsConnectedAndReady(); }));
  engine::net::RoomOptions closed;
  closed.isOpen = false;
  closed.maxPlayers = 2;
  ASSERT_TRUE(other.client.CreateRoom(taken, closed));
  ASSERT_TRUE(test_support::PollUntil({&other.client}, [&] { return other.client.InRoom(); }));

  engine::Random::InitState(77);
  LobbyWorld w(rooms.Url());
  ASSERT_TRUE(w.RunUntil([&] {
    other.client.Poll();
    return w.client.InRoom();
  })) << rooms.ServiceLog();
  const std::string made = w.client.CurrentRoom()->Name();
  EXPECT_NE(made, taken);
  EXPECT_EQ(made.rfind("Room", 0), 0u);
  EXPECT_TRUE(w.client.IsMasterClient());
}

}  // namespace
