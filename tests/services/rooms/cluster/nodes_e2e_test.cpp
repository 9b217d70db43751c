// Two real room servers sharing one real Redis: players connected to different nodes meet through
// join random, names are unique across nodes, a killed node's rooms leave the directory, the
// nodes ride out a Redis restart (a live room keeps its name), and a stalled Redis never stalls
// the relay of running matches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/cluster/cluster_directory.h"
#include "support/redis_process.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using namespace std::chrono_literals;
using test_support::PollFor;
using test_support::PollUntil;
using test_support::RecordingClient;
namespace ErrorCode = engine::net::ErrorCode;
namespace cluster = rooms::cluster;

class NodesTest : public ::testing::Test {
 protected:
  std::unique_ptr<test_support::RoomsProcess> Node(const std::string& id) {
    test_support::RoomsOptions options;
    options.extraArgs = {"--redis", redis.Url(), "--node-id", id};
    return std::make_unique<test_support::RoomsProcess>(options);
  }

  // A connected client of `url` (the test fails when it cannot connect).
  std::unique_ptr<RecordingClient> Player(const std::string& url) {
    auto player = std::make_unique<RecordingClient>();
    player->client.Connect(player->Settings(url));
    EXPECT_TRUE(PollUntil({&player->client}, [&] { return player->connected == 1; }));
    return player;
  }

  // Tries to create `name` until the answer is more than "the directory cannot be reached / is
  // being restored" (the nodes write their rooms back first); the last failure code, or 0 when
  // the room was made.
  int16_t CreateWhenDirectoryAnswers(RecordingClient& player, const std::string& name,
                                     std::vector<engine::net::RoomClient*> others = {}) {
    others.push_back(&player.client);
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < until) {
      player.createFailures.clear();
      const int joinedBefore = player.joined;
      EXPECT_TRUE(player.client.CreateRoom(name, {.maxPlayers = 2}));
      EXPECT_TRUE(
          PollUntil(others, [&] { return player.joined > joinedBefore || !player.createFailures.empty(); }));
      if (player.joined > joinedBefore) return 0;
      if (player.createFailures.empty() || player.createFailures[0] != ErrorCode::kDirectoryUnavailable)
        return player.createFailures.empty() ? -1 : player.createFailures[0];
      PollFor(others, 100ms);
    }
    return ErrorCode::kDirectoryUnavailable;
  }

  test_support::RedisProcess redis;
};

TEST_F(NodesTest, PlayersOnDifferentNodesMeetThroughJoinRandom) {
  auto a = Node("a");
  auto b = Node("b");
  auto first = Player(a->Url());
  auto second = Player(b->Url());

  ASSERT_TRUE(first->client.CreateRoom("duel", {.maxPlayers = 2}));
  ASSERT_TRUE(PollUntil({&first->client}, [&] { return first->joined == 1; }));
  ASSERT_TRUE(second->client.JoinRandomRoom());
  ASSERT_TRUE(PollUntil({&first->client, &second->client},
                        [&] { return second->joined == 1 && first->entered.size() == 1; }));
  // The game saw what it sees on one node: one connection, one joined room, no disconnect.
  EXPECT_EQ(second->connected, 1);
  EXPECT_TRUE(second->disconnects.empty());
  EXPECT_EQ(second->client.Stats().redirectsFollowed, 1u);
  ASSERT_NE(second->client.CurrentRoom(), nullptr);
  EXPECT_EQ(second->client.CurrentRoom()->Name(), "duel");
  EXPECT_EQ(second->client.CurrentRoom()->PlayerCount(), 2);
  EXPECT_FALSE(second->client.IsMasterClient());

  // Remote calls flow between them on the node that holds the room.
  const engine::net::RpcArg hello[] = {std::string("hi")};
  ASSERT_TRUE(second->client.SendRpc(55, "Wave", engine::net::RpcTarget::Others, hello));
  ASSERT_TRUE(PollUntil({&first->client, &second->client}, [&] { return !first->calls.empty(); }));
  EXPECT_EQ(first->calls[0].method, "Wave");

  // Full now: a third player finds nothing, on either node.
  auto third = Player(b->Url());
  ASSERT_TRUE(third->client.JoinRandomRoom());
  ASSERT_TRUE(PollUntil({&third->client}, [&] { return !third->joinRandomFailures.empty(); }));
  EXPECT_EQ(third->joinRandomFailures[0], ErrorCode::kNoRoomAvailable);
}

TEST_F(NodesTest, TwoPlayersWhoCreateAtOnceOnTwoNodesMeetInOneRoom) {
  auto a = Node("a");
  auto b = Node("b");
  auto first = Player(a->Url());
  auto second = Player(b->Url());
  // Both found nothing at random, and both create in the same instant, each on its own node.
  ASSERT_TRUE(first->client.CreateRoom("Room1", {.maxPlayers = 2, .joinOpenRoomInstead = true}));
  ASSERT_TRUE(second->client.CreateRoom("Room2", {.maxPlayers = 2, .joinOpenRoomInstead = true}));
  ASSERT_TRUE(PollUntil({&first->client, &second->client}, [&] {
    return first->joined == 1 && second->joined == 1 && first->client.CurrentRoom()->PlayerCount() == 2 &&
           second->client.CurrentRoom()->PlayerCount() == 2;
  }));
  EXPECT_EQ(first->client.CurrentRoom()->Name(), second->client.CurrentRoom()->Name());
  EXPECT_EQ(first->created + second->created, 1);
  EXPECT_TRUE(first->createFailures.empty());
  EXPECT_TRUE(second->createFailures.empty());
}

TEST_F(NodesTest, ANameTakenOnOneNodeCannotBeCreatedOnTheOther) {
  auto a = Node("a");
  auto b = Node("b");
  auto first = Player(a->Url());
  auto second = Player(b->Url());
  ASSERT_TRUE(first->client.CreateRoom("room7"));
  ASSERT_TRUE(PollUntil({&first->client}, [&] { return first->joined == 1; }));
  ASSERT_TRUE(second->client.CreateRoom("room7"));
  ASSERT_TRUE(PollUntil({&second->client}, [&] { return !second->createFailures.empty(); }));
  EXPECT_EQ(second->createFailures[0], ErrorCode::kNameTaken);
  // By name it is found on the other node.
  ASSERT_TRUE(second->client.JoinRoom("room7"));
  ASSERT_TRUE(PollUntil({&second->client}, [&] { return second->joined == 1; }));
  EXPECT_EQ(second->client.Stats().redirectsFollowed, 1u);
}

TEST_F(NodesTest, ManyPlayersJoiningAtOnceNeverOverfillARoom) {
  auto a = Node("a");
  auto b = Node("b");
  auto host = Player(a->Url());
  ASSERT_TRUE(host->client.CreateRoom("party", {.maxPlayers = 4}));
  ASSERT_TRUE(PollUntil({&host->client}, [&] { return host->joined == 1; }));
  std::vector<std::unique_ptr<RecordingClient>> crowd;
  std::vector<engine::net::RoomClient*> clients{&host->client};
  for (int i = 0; i < 10; ++i) {
    crowd.push_back(Player(i % 2 ? a->Url() : b->Url()));
    clients.push_back(&crowd.back()->client);
  }
  for (auto& player : crowd)
    player->client.JoinRandomRoom();
  auto answered = [&] {
    for (auto& player : crowd)
      if (player->joined == 0 && player->joinRandomFailures.empty()) return false;
    return true;
  };
  ASSERT_TRUE(PollUntil(clients, answered, 10s));
  int joined = 0;
  for (auto& player : crowd)
    joined += player->joined;
  EXPECT_EQ(joined, 3);  // three free seats
  ASSERT_TRUE(PollUntil(clients, [&] { return host->entered.size() == 3; }));
  EXPECT_EQ(host->client.CurrentRoom()->PlayerCount(), 4);
}

TEST_F(NodesTest, AKilledNodesRoomsLeaveAndNewPlayersLandOnTheSurvivor) {
  auto a = Node("a");
  auto b = Node("b");
  auto onA = Player(a->Url());
  ASSERT_TRUE(onA->client.CreateRoom("doomed"));
  ASSERT_TRUE(PollUntil({&onA->client}, [&] { return onA->joined == 1; }));
  auto onB = Player(b->Url());
  ASSERT_TRUE(onB->client.CreateRoom("kept"));
  ASSERT_TRUE(PollUntil({&onB->client}, [&] { return onB->joined == 1; }));

  a->Kill();
  std::this_thread::sleep_for(3500ms);  // the directory's time-to-live
  for (int i = 0; i < 3; ++i) {         // "doomed" is gone: every newcomer lands in "kept" or finds it full
    auto newcomer = Player(b->Url());
    ASSERT_TRUE(newcomer->client.JoinRandomRoom());
    ASSERT_TRUE(PollUntil({&newcomer->client, &onB->client},
                          [&] { return newcomer->joined == 1 || !newcomer->joinRandomFailures.empty(); }));
    if (newcomer->joined == 1) {
      EXPECT_EQ(newcomer->client.CurrentRoom()->Name(), "kept");
      EXPECT_EQ(newcomer->client.Stats().redirectsFollowed, 0u);
    }
    newcomer->client.Disconnect();
  }
  // The survivor's room went on untouched.
  EXPECT_TRUE(onB->client.InRoom());
  // And the dead node's name is free again.
  ASSERT_TRUE(onB->client.LeaveRoom(false));
  ASSERT_TRUE(
      PollUntil({&onB->client}, [&] { return onB->client.IsConnectedAndReady() && !onB->client.InRoom(); }));
  ASSERT_TRUE(onB->client.CreateRoom("doomed"));
  ASSERT_TRUE(PollUntil({&onB->client}, [&] { return onB->joined == 2 || !onB->createFailures.empty(); }));
  EXPECT_EQ(onB->joined, 2);
}

TEST_F(NodesTest, NodesKeepTheirRoomsWithoutRedisAndRecoverWhenItIsBack) {
  auto a = Node("a");
  auto b = Node("b");
  auto host = Player(a->Url());
  ASSERT_TRUE(host->client.CreateRoom("steady", {.maxPlayers = 3}));
  ASSERT_TRUE(PollUntil({&host->client}, [&] { return host->joined == 1; }));

  redis.Kill();
  auto lonely = Player(b->Url());
  ASSERT_TRUE(lonely->client.CreateRoom("new"));
  ASSERT_TRUE(PollUntil({&lonely->client}, [&] { return !lonely->createFailures.empty(); }));
  EXPECT_EQ(lonely->createFailures[0], ErrorCode::kDirectoryUnavailable);
  EXPECT_TRUE(host->client.InRoom());  // the running room goes on

  redis.Start();  // empty: the nodes' heartbeats write their rooms again within a second or two
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (lonely->joined == 0 && std::chrono::steady_clock::now() < until) {
    lonely->joinRandomFailures.clear();
    ASSERT_TRUE(lonely->client.JoinRandomRoom());
    ASSERT_TRUE(PollUntil({&lonely->client, &host->client},
                          [&] { return lonely->joined == 1 || !lonely->joinRandomFailures.empty(); }));
    if (lonely->joined == 0) std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(lonely->joined, 1);
  EXPECT_EQ(lonely->client.CurrentRoom()->Name(), "steady");
  const std::string log = b->ServiceLog();
  EXPECT_NE(log.find("the room directory cannot be reached"), std::string::npos) << log;
  EXPECT_NE(log.find("the room directory is back"), std::string::npos) << log;
}

}  // namespace

namespace {

TEST_F(NodesTest, TheBenchSpreadsItsBotsOverSeveralNodes) {
  auto a = Node("a");
  auto b = Node("b");
  // Creators on one node, joiners on the other: with three rooms and two nodes at least one pair
  // must meet across nodes.
  const auto result = test_support::RunRooms(
      {"bench", "--url", a->Url(), "--url", b->Url(), "--rooms", "3", "--seconds", "1"});
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  const std::string line = result.out;
  EXPECT_NE(line.find("bench: rooms=3 players=6 "), std::string::npos) << line;
  EXPECT_NE(line.find(" errors=0 nodes=2 cross_node_rooms="), std::string::npos) << line;
  const auto at = line.find("cross_node_rooms=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GE(std::stoi(line.substr(at + 17)), 1) << line;
}

}  // namespace

namespace {

TEST_F(NodesTest, AfterRedisRestartsEmptyALiveRoomKeepsItsNameAndAJoinByNameFindsIt) {
  auto a = Node("a");
  auto b = Node("b");
  auto host = Player(a->Url());
  ASSERT_TRUE(host->client.CreateRoom("duel", {.maxPlayers = 2}));
  ASSERT_TRUE(PollUntil({&host->client}, [&] { return host->joined == 1; }));

  redis.Kill();
  redis.Start();  // empty: no trace of "duel", nor of either node
  auto rival = Player(b->Url());
  // While the nodes write their rooms back no name is given out; then "duel" is A's again.
  EXPECT_EQ(CreateWhenDirectoryAnswers(*rival, "duel", {&host->client}), ErrorCode::kNameTaken);
  EXPECT_EQ(rival->joined, 0);
  ASSERT_TRUE(rival->client.JoinRoom("duel"));
  ASSERT_TRUE(PollUntil({&host->client, &rival->client},
                        [&] { return rival->joined == 1 && host->entered.size() == 1; }));
  EXPECT_EQ(rival->client.Stats().redirectsFollowed, 1u);
  EXPECT_EQ(rival->client.CurrentRoom()->PlayerCount(), 2);
  EXPECT_TRUE(host->disconnects.empty());
}

TEST_F(NodesTest, ARoomThatLostItsNameToAnOlderOneAfterARestartSendsItsPlayersOutWithTheReason) {
  // Another node, driven by the test, that held "duel" before Redis lost its data and writes it
  // back late (its heartbeats were held up): its room is the older one.
  cluster::ClusterOptions elder;
  elder.redis = *cluster::ParseRedisUrl(redis.Url());
  elder.nodeId = "elder";
  elder.publicUrl = "udp://127.0.0.1:9";
  elder.ttl = 60s;
  cluster::ClusterDirectory elderNode(elder);
  ASSERT_TRUE(elderNode.Heartbeat({}));
  ASSERT_EQ(elderNode.Reserve({"duel", true, true, 1, 2}), cluster::ClusterStatus::Ok);

  auto b = Node("b");
  auto player = Player(b->Url());
  redis.Kill();
  redis.Start();
  ASSERT_EQ(CreateWhenDirectoryAnswers(*player, "duel"), 0);  // the elder has not written it back yet
  ASSERT_TRUE(elderNode.Heartbeat());                         // now it has: the older room wins
  ASSERT_TRUE(PollUntil({&player->client}, [&] { return !player->createFailures.empty(); }));
  EXPECT_EQ(player->createFailures[0], ErrorCode::kNameConflict);
  EXPECT_EQ(player->left, 1);
  EXPECT_FALSE(player->client.InRoom());
  EXPECT_TRUE(player->disconnects.empty());  // still connected, free to find another room
  std::string node;
  ASSERT_TRUE(elderNode.Lookup("duel", &node));
  EXPECT_EQ(node, "elder");
  EXPECT_NE(b->ServiceLog().find("an older room on another node holds the name"), std::string::npos);
}

TEST_F(NodesTest, ARedisThatStopsAnsweringLeavesRunningMatchesRelaying) {
  auto a = Node("a");
  auto first = Player(a->Url());
  auto second = Player(a->Url());
  ASSERT_TRUE(first->client.CreateRoom("match", {.maxPlayers = 2}));
  ASSERT_TRUE(PollUntil({&first->client}, [&] { return first->joined == 1; }));
  ASSERT_TRUE(second->client.JoinRoom("match"));
  ASSERT_TRUE(PollUntil({&first->client, &second->client}, [&] { return second->joined == 1; }));
  // Players who ask the directory for rooms while it is stalled: each request would hold a node
  // that waits on Redis for its whole deadline.
  std::vector<std::unique_ptr<RecordingClient>> askers;
  std::vector<engine::net::RoomClient*> clients{&first->client, &second->client};
  for (int i = 0; i < 8; ++i) {
    askers.push_back(Player(a->Url()));
    clients.push_back(&askers.back()->client);
  }

  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> heard;
  second->client.SetRpcObserver(
      [&](uint32_t, const engine::net::RpcCall&) { heard.push_back(Clock::now()); });
  const engine::net::RpcArg tick[] = {int32_t{1}};
  auto relayFor = [&](std::chrono::milliseconds span) {
    const auto until = Clock::now() + span;
    auto nextSend = Clock::now();
    while (Clock::now() < until) {
      if (Clock::now() >= nextSend) {
        first->client.SendRpc(55, "Tick", engine::net::RpcTarget::Others, tick);
        nextSend += 20ms;
      }
      for (auto* client : clients)
        client->Poll();
      std::this_thread::sleep_for(1ms);
    }
  };
  relayFor(300ms);
  const size_t heardBefore = heard.size();
  ASSERT_GT(heardBefore, 0u);
  const auto stallStart = Clock::now();
  redis.Pause();
  for (size_t i = 0; i < askers.size(); ++i)
    ASSERT_TRUE(i % 2 ? askers[i]->client.JoinRandomRoom()
                      : askers[i]->client.CreateRoom("new" + std::to_string(i)));
  relayFor(2000ms);
  redis.Resume();
  relayFor(300ms);

  // Every tick sent in the stall window arrived, none held back: the longest gap between two is
  // far below the directory's deadline times the requests waiting on it (eight times 100 ms).
  Clock::duration longest{};
  size_t inWindow = 0;
  for (size_t i = heardBefore; i < heard.size(); ++i) {
    if (heard[i] < stallStart + 2000ms) ++inWindow;
    longest = std::max(longest, heard[i] - heard[i - 1]);
  }
  EXPECT_GE(inWindow, 2000u / 20 / 2);  // at least half the ticks of the window, on a busy machine
  EXPECT_LT(longest, 400ms) << std::chrono::duration<double, std::milli>(longest).count() << " ms";
  EXPECT_TRUE(first->disconnects.empty());
  EXPECT_TRUE(second->disconnects.empty());
  // The requests that needed Redis were answered that it could not be reached.
  for (auto& asker : askers) {
    ASSERT_TRUE(PollUntil(clients, [&] {
      return !asker->createFailures.empty() || !asker->joinRandomFailures.empty() || asker->joined > 0;
    }));
    const auto& failures = asker->createFailures.empty() ? asker->joinRandomFailures : asker->createFailures;
    if (asker->joined == 0) {
      EXPECT_EQ(failures.at(0), ErrorCode::kDirectoryUnavailable);
    }
  }
}

}  // namespace
