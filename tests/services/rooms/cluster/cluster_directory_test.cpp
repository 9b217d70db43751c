// The shared room directory against a real redis-server: names and seats across nodes, claims
// that race, nodes that die, and Redis going away and coming back.
#include "services/rooms/cluster/cluster_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "support/redis_process.h"

namespace rooms::cluster {
namespace {

using namespace std::chrono_literals;

TEST(RedisUrl, ParsesHostAndPortOnly) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"redis://127.0.0.1:6380", true, "127.0.0.1", 6380},
      {"redis://localhost", true, "localhost", 6379},
      {"redis://10.0.0.5:7000/", true, "10.0.0.5", 7000},
      {"http://127.0.0.1:6379", false, "", 0},
      {"redis://:6379", false, "", 0},
      {"redis://host:0", false, "", 0},
      {"redis://host:99999", false, "", 0},
      {"redis://user@host:1", false, "", 0},
      {"redis://host:12ab", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto address = ParseRedisUrl(c.url);
    ASSERT_EQ(address.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
  }
}

class ClusterDirectoryTest : public ::testing::Test {
 protected:
  std::unique_ptr<ClusterDirectory> Node(const std::string& id, std::chrono::milliseconds ttl = 3000ms,
                                         std::chrono::milliseconds claimTtl = 10000ms) {
    ClusterOptions options;
    options.redis = *ParseRedisUrl(redis.Url());
    options.nodeId = id;
    options.publicUrl = "udp://127.0.0.1:" + std::to_string(40000 + static_cast<int>(id.size()));
    options.ttl = ttl;
    options.claimTtl = claimTtl;
    auto node = std::make_unique<ClusterDirectory>(options);
    EXPECT_TRUE(node->Heartbeat({}));
    return node;
  }

  static SharedRoom Room(const std::string& name, int max, int players = 1) {
    SharedRoom room;
    room.name = name;
    room.maxPlayers = max;
    room.players = players;
    return room;
  }

  test_support::RedisProcess redis;
};

TEST_F(ClusterDirectoryTest, NamesAndSeatsAreSharedAcrossNodes) {
  auto a = Node("node-a");
  auto b = Node("node-b");
  ASSERT_EQ(a->Reserve(Room("room1", 2)), ClusterStatus::Ok);
  EXPECT_EQ(b->Reserve(Room("room1", 4)), ClusterStatus::NameTaken);
  EXPECT_EQ(a->Reserve(Room("room1", 2)), ClusterStatus::NameTaken);  // the own node too

  auto [status, claim] = b->ClaimRandom();
  ASSERT_EQ(status, ClusterStatus::Ok);
  EXPECT_EQ(claim.room, "room1");
  EXPECT_EQ(claim.node, "node-a");
  EXPECT_EQ(claim.nodeUrl, a->Options().publicUrl);
  EXPECT_EQ(b->ClaimRandom().first, ClusterStatus::NoRoom);  // the claim holds the last seat

  EXPECT_FALSE(a->Redeem("room1", "forged-token"));
  EXPECT_TRUE(a->Redeem("room1", claim.token));
  EXPECT_FALSE(a->Redeem("room1", claim.token));  // once
  std::string node;
  const auto room = b->Lookup("room1", &node);
  ASSERT_TRUE(room);
  EXPECT_EQ(node, "node-a");
  EXPECT_EQ(room->players, 2);
  EXPECT_EQ(b->ClaimRandom().first, ClusterStatus::NoRoom);

  // A player leaves: the node writes the new count and the seat is free again.
  EXPECT_TRUE(a->Update(Room("room1", 2, 1)));
  EXPECT_FALSE(b->Update(Room("room1", 2, 0)));  // only the holding node writes its rooms
  EXPECT_EQ(b->ClaimRandom().first, ClusterStatus::Ok);

  EXPECT_FALSE(b->Remove("room1"));
  EXPECT_TRUE(a->Remove("room1"));
  EXPECT_EQ(b->Reserve(Room("room1", 2)), ClusterStatus::Ok);  // the name is free again
}

TEST_F(ClusterDirectoryTest, RandomJoinsTakeTheOldestOpenVisibleRoom) {
  auto a = Node("node-a");
  auto b = Node("node-b");
  SharedRoom hidden = Room("hidden", 2);
  hidden.visible = false;
  SharedRoom closed = Room("closed", 2);
  closed.open = false;
  ASSERT_EQ(a->Reserve(hidden), ClusterStatus::Ok);
  ASSERT_EQ(a->Reserve(closed), ClusterStatus::Ok);
  ASSERT_EQ(b->Reserve(Room("first", 2)), ClusterStatus::Ok);
  ASSERT_EQ(a->Reserve(Room("second", 2)), ClusterStatus::Ok);

  EXPECT_EQ(a->ClaimRandom().second.room, "first");
  EXPECT_EQ(a->ClaimRandom().second.room, "second");
  EXPECT_EQ(a->ClaimRandom().first, ClusterStatus::NoRoom);
  EXPECT_EQ(b->ClaimNamed("hidden").first, ClusterStatus::Ok);  // by name an invisible room is found
  EXPECT_EQ(b->ClaimNamed("closed").first, ClusterStatus::Full);
  EXPECT_EQ(b->ClaimNamed("nowhere").first, ClusterStatus::NoRoom);
}

TEST_F(ClusterDirectoryTest, ManyClaimsAtOnceNeverOverfillARoom) {
  auto host = Node("host");
  for (const auto& [name, max] : {std::pair{"pair", 2}, std::pair{"octet", 8}})
    ASSERT_EQ(host->Reserve(Room(name, max)), ClusterStatus::Ok);
  constexpr int kNodes = 24;
  std::vector<std::unique_ptr<ClusterDirectory>> nodes;
  for (int i = 0; i < kNodes; ++i)
    nodes.push_back(Node("n" + std::to_string(i)));
  std::atomic<int> pair{0}, octet{0}, none{0};
  std::vector<std::thread> threads;
  for (auto& node : nodes) {
    threads.emplace_back([&, n = node.get()] {
      auto [status, claim] = n->ClaimRandom();
      if (status != ClusterStatus::Ok)
        ++none;
      else if (claim.room == "pair")
        ++pair;
      else if (claim.room == "octet")
        ++octet;
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(pair.load(), 1);   // one seat was free
  EXPECT_EQ(octet.load(), 7);  // seven were
  EXPECT_EQ(none.load(), kNodes - 8);
}

TEST_F(ClusterDirectoryTest, ADeadNodesRoomsLeaveWithinTheTimeToLive) {
  auto dying = Node("dying", 300ms);
  auto survivor = Node("survivor", 300ms);
  ASSERT_EQ(dying->Reserve(Room("doomed", 2)), ClusterStatus::Ok);
  ASSERT_EQ(survivor->Reserve(Room("kept", 2)), ClusterStatus::Ok);
  EXPECT_EQ(survivor->LiveNodes().size(), 2u);

  // The dying node stops beating; the survivor goes on.
  const auto until = std::chrono::steady_clock::now() + 600ms;
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(survivor->Heartbeat({Room("kept", 2)}));
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(survivor->Lookup("doomed"));
  EXPECT_EQ(survivor->LiveNodes(), std::vector<std::string>{"survivor"});
  auto [status, claim] = survivor->ClaimRandom();
  ASSERT_EQ(status, ClusterStatus::Ok);
  EXPECT_EQ(claim.room, "kept");                                       // nobody is sent to the dead node
  EXPECT_EQ(survivor->Reserve(Room("doomed", 2)), ClusterStatus::Ok);  // its names are free again
}

TEST_F(ClusterDirectoryTest, AnUnusedClaimRunsOutAndFreesItsSeat) {
  auto host = Node("host", 3000ms, 200ms);
  ASSERT_EQ(host->Reserve(Room("room", 2)), ClusterStatus::Ok);
  auto [status, claim] = host->ClaimRandom();
  ASSERT_EQ(status, ClusterStatus::Ok);
  EXPECT_EQ(host->ClaimRandom().first, ClusterStatus::NoRoom);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(host->Redeem("room", claim.token));  // too late
  auto again = host->ClaimRandom();
  ASSERT_EQ(again.first, ClusterStatus::Ok);
  EXPECT_TRUE(host->Release("room", again.second.token));  // given back at once
  EXPECT_EQ(host->ClaimRandom().first, ClusterStatus::Ok);
}

TEST_F(ClusterDirectoryTest, NodesRecoverWhenRedisComesBack) {
  auto a = Node("node-a");
  ASSERT_EQ(a->Reserve(Room("room", 2)), ClusterStatus::Ok);
  redis.Kill();
  EXPECT_FALSE(a->Heartbeat({Room("room", 2)}));
  EXPECT_FALSE(a->Available());
  EXPECT_EQ(a->Reserve(Room("other", 2)), ClusterStatus::Unavailable);
  EXPECT_EQ(a->ClaimRandom().first, ClusterStatus::Unavailable);

  redis.Start();  // empty: everything it held is gone
  EXPECT_TRUE(a->Heartbeat({Room("room", 2)}));
  EXPECT_TRUE(a->Available());
  auto b = Node("node-b");
  EXPECT_EQ(b->Reserve(Room("room", 2)), ClusterStatus::NameTaken);  // the heartbeat wrote it again
  EXPECT_EQ(b->ClaimRandom().second.room, "room");
}

// Polls `done` until it holds or a generous real-time limit passes (the directory's windows are
// Redis's own expiries, so the test waits for them, not for a guessed time).
template <class Done>
bool Eventually(Done done, std::chrono::milliseconds limit = 5000ms) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST_F(ClusterDirectoryTest, AfterARestartNoNameIsGivenOutBeforeTheNodesWroteTheirRoomsBack) {
  auto a = Node("node-a", 400ms);
  auto b = Node("node-b", 400ms);
  ASSERT_EQ(a->Reserve(Room("duel", 2)), ClusterStatus::Ok);
  redis.Kill();
  redis.Start();  // empty

  // B asks first: its epoch is gone, so it writes its own rooms back and opens the window in
  // which nobody gets a name, A's "duel" included, although the directory has no trace of it.
  EXPECT_EQ(b->Reserve(Room("duel", 2)), ClusterStatus::Recovering);
  EXPECT_EQ(b->Reserve(Room("other", 2)), ClusterStatus::Recovering);
  EXPECT_EQ(b->ClaimNamed("duel").first, ClusterStatus::Recovering);  // not "no such room"
  EXPECT_EQ(b->ClaimOrReserve(Room("other", 2)).status, ClusterStatus::Recovering);

  ASSERT_TRUE(a->Heartbeat());  // A's next beat: its rooms are back
  EXPECT_EQ(b->Reserve(Room("duel", 2)), ClusterStatus::NameTaken);
  auto [status, claim] = b->ClaimNamed("duel");
  ASSERT_EQ(status, ClusterStatus::Ok);
  EXPECT_EQ(claim.node, "node-a");
  EXPECT_TRUE(a->TakeLostRooms().empty());

  // The window closes with its time-to-live; names are given out again.
  ASSERT_TRUE(Eventually([&] {
    a->Heartbeat();
    b->Heartbeat();
    return b->Reserve(Room("other", 2)) != ClusterStatus::Recovering;
  }));
  EXPECT_EQ(b->Lookup("other")->maxPlayers, 2);
  EXPECT_EQ(b->Reserve(Room("duel", 2)), ClusterStatus::NameTaken);
}

TEST_F(ClusterDirectoryTest, AConflictingPutLeavesTheNameWithTheOlderRoomAndTellsTheOtherNode) {
  auto a = Node("node-a");
  ASSERT_EQ(a->Reserve(Room("duel", 2)), ClusterStatus::Ok);
  redis.Kill();
  redis.Start();
  // A node that never knew the directory before the loss cannot know a window is needed: it
  // takes the name before A has written its room back.
  auto late = Node("node-late");
  ASSERT_EQ(late->Reserve(Room("duel", 2)), ClusterStatus::Ok);
  std::string node;
  ASSERT_TRUE(late->Lookup("duel", &node));
  EXPECT_EQ(node, "node-late");

  // A writes its rooms back: its put meets the newer room and is not ignored: the older room
  // keeps the name, and the newer one's node learns at its next beat that it lost it.
  ASSERT_TRUE(a->Heartbeat());
  ASSERT_TRUE(a->Lookup("duel", &node));
  EXPECT_EQ(node, "node-a");
  EXPECT_TRUE(a->TakeLostRooms().empty());
  ASSERT_TRUE(late->Heartbeat());
  EXPECT_EQ(late->TakeLostRooms(), std::vector<std::string>{"duel"});
  EXPECT_TRUE(late->TakeLostRooms().empty());  // told once
  // The loser's writes no longer touch the name; a join by name reaches A's room.
  EXPECT_FALSE(late->Update(Room("duel", 2, 2)));
  ASSERT_TRUE(late->Heartbeat({Room("duel", 2, 2)}));
  auto [status, claim] = late->ClaimNamed("duel");
  ASSERT_EQ(status, ClusterStatus::Ok);
  EXPECT_EQ(claim.node, "node-a");
  EXPECT_EQ(late->Lookup("duel")->players, 1);
}

}  // namespace
}  // namespace rooms::cluster
