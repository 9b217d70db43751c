// Two room nodes that admit players only with room tickets the real backend redeems: a player whose
// room is on the other node is redirected there and shows that node a fresh ticket (the first one
// was spent on the node it connected to), so it takes its seat; without a ticket it is told its
// request failed and stays where it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/backend_process.h"
#include "support/redis_process.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using test_support::PollUntil;
using test_support::RecordingClient;
namespace ErrorCode = engine::net::ErrorCode;

class RedirectTickets : public ::testing::Test {
 protected:
  std::unique_ptr<test_support::RoomsProcess> Node(const std::string& id) {
    test_support::RoomsOptions options;
    options.authUrl = backend.BaseUrl();
    options.extraArgs = {"--redis", redis.Url(), "--node-id", id};
    return std::make_unique<test_support::RoomsProcess>(options);
  }

  test_support::BackendProcess backend;
  test_support::RedisProcess redis;
};

TEST_F(RedirectTickets, ARedirectedPlayerShowsTheOtherNodeAFreshTicket) {
  auto a = Node("a");
  auto b = Node("b");
  // The room waits on node a.
  RecordingClient host;
  const std::string hostToken = backend.Token(backend.AddUser());
  ASSERT_TRUE(host.client.Connect(host.Settings(a->Url(), backend.RoomTicket(hostToken))));
  ASSERT_TRUE(PollUntil({&host.client}, [&] { return host.connected == 1; }));
  ASSERT_TRUE(host.client.CreateRoom("duel", {.maxPlayers = 2}));
  ASSERT_TRUE(PollUntil({&host.client}, [&] { return host.joined == 1; }));

  struct Case {
    const char* what;
    bool ticketComes;
  };
  const Case cases[] = {{"a fresh ticket comes", true}, {"no ticket comes", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingClient player;
    const std::string token = backend.Token(backend.AddUser());
    int asked = 0;
    player.client.SetTicketSource([&](std::function<void(std::string, std::string)> deliver) {
      ++asked;
      deliver(c.ticketComes ? backend.RoomTicket(token) : std::string(), "switchback");
    });
    // Its first ticket is spent on node b.
    ASSERT_TRUE(player.client.Connect(player.Settings(b->Url(), backend.RoomTicket(token))));
    ASSERT_TRUE(PollUntil({&player.client}, [&] { return player.connected == 1; }));
    ASSERT_TRUE(player.client.JoinRandomRoom());
    ASSERT_TRUE(PollUntil({&player.client, &host.client}, [&] {
      return player.joined == 1 || !player.joinRandomFailures.empty() || !player.disconnects.empty();
    }));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(player.disconnects.empty());
    if (c.ticketComes) {
      ASSERT_EQ(player.joined, 1);
      EXPECT_EQ(player.client.Stats().redirectsFollowed, 1u);
      ASSERT_NE(player.client.CurrentRoom(), nullptr);
      EXPECT_EQ(player.client.CurrentRoom()->Name(), "duel");
      ASSERT_TRUE(PollUntil({&player.client, &host.client}, [&] { return host.entered.size() == 1; }));
      ASSERT_TRUE(player.client.LeaveRoom(false));
      ASSERT_TRUE(PollUntil({&player.client, &host.client}, [&] { return host.playersLeft.size() == 1; }));
    } else {
      ASSERT_EQ(player.joinRandomFailures.size(), 1u);
      EXPECT_EQ(player.joinRandomFailures[0], ErrorCode::kRedirectFailed);
      EXPECT_EQ(player.client.Stats().redirectsFollowed, 0u);
      // Still welcome on the node it came to.
      EXPECT_TRUE(player.client.IsConnectedAndReady());
    }
  }
}

}  // namespace
