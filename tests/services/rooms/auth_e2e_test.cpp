// With --auth-url the server admits a player only with a room ticket the backend redeems for it;
// an access token is not one.
#include <gtest/gtest.h>

#include "support/backend_process.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using engine::net::DisconnectCause;
using test_support::PollUntil;
using test_support::RecordingClient;

// Gives each test a backend and a rooms server of its own, the server pointed at the backend by
// URL.
class Auth : public ::testing::Test {
 protected:
  test_support::BackendProcess backend_;
  // Has to stay below backend_, whose URL it uses: members are built in the order of declaration,
  // and torn down in reverse, so the backend outlives the server that calls it.
  test_support::RoomsProcess rooms_{test_support::RoomsOptions{"test", "", backend_.BaseUrl(), {}}};
};

// A ticket is obtained in two steps, an access token for the user and then a room ticket for that
// token. Redeeming uses the ticket up, so the second connection with the same text is refused.
TEST_F(Auth, ARoomTicketIsAdmittedOnce) {
  const auto user = backend_.AddUser();
  const std::string ticket = backend_.RoomTicket(backend_.Token(user));
  RecordingClient player;
  ASSERT_TRUE(player.client.Connect(player.Settings(rooms_.Url(), ticket)));
  // Waiting also ends on a disconnect, so a refusal shows at once in the check below instead of
  // running into the time limit.
  ASSERT_TRUE(
      PollUntil({&player.client}, [&] { return player.connected == 1 || !player.disconnects.empty(); }));
  EXPECT_EQ(player.connected, 1);
  // The same ticket again is spent.
  RecordingClient copy;
  ASSERT_TRUE(copy.client.Connect(copy.Settings(rooms_.Url(), ticket)));
  ASSERT_TRUE(PollUntil({&copy.client}, [&] { return !copy.disconnects.empty(); }));
  EXPECT_EQ(copy.disconnects.front(), DisconnectCause::AuthRejected);
  EXPECT_EQ(copy.connected, 0);
}

// Connect returns true in each of these cases because it only starts the attempt; the refusal
// arrives later, as a disconnect with its cause and message.
TEST_F(Auth, AnythingButALiveTicketForThisAppIsRefusedWithAClearCause) {
  const auto user = backend_.AddUser();
  const std::string token = backend_.Token(user);
  struct Case {
    const char* what;
    std::string credential;
  };
  const Case cases[] = {
      {"an access token in place of a ticket", token},
      {"a ticket for another app", backend_.RoomTicket(token, "another-game")},
      {"a forged ticket", "forged-ticket"},
      {"nothing", ""},
      {"a ticket with a line break", "line\r\nX-Evil: 1"},
  };
  for (const auto& c : cases) {
    RecordingClient player;
    ASSERT_TRUE(player.client.Connect(player.Settings(rooms_.Url(), c.credential)));
    ASSERT_TRUE(PollUntil({&player.client}, [&] { return !player.disconnects.empty(); })) << c.what;
    EXPECT_EQ(player.disconnects.front(), DisconnectCause::AuthRejected) << c.what;
    EXPECT_EQ(player.connected, 0) << c.what;
    EXPECT_NE(player.client.LastDisconnectMessage().find("refused"), std::string::npos) << c.what;
  }
  // No credential's text reaches the server's log.
  EXPECT_EQ(rooms_.ServiceLog().find("forged-ticket"), std::string::npos);
  // The access token was sent as a credential in the first case, and the log has to be free of it
  // too.
  EXPECT_EQ(rooms_.ServiceLog().find(token), std::string::npos);
}

// The room has two seats: the host is actor 1 and the leaver actor 2. Leaving with keepInactive
// holds seat 2, so the room counts as full for others although one player is present. The server
// knows a player by the user behind the ticket, not by the connection, which is why a new
// connection with a new ticket gets the seat and the number 2 back.
TEST_F(Auth, ASeatKeptForAPlayerComesBackToThatPlayerAndNoOther) {
  const auto ada = backend_.AddUser();
  const auto eve = backend_.AddUser();
  RecordingClient host, leaver;
  ASSERT_TRUE(host.client.Connect(host.Settings(rooms_.Url(), backend_.RoomTicket(backend_.Token(eve)))));
  ASSERT_TRUE(leaver.client.Connect(leaver.Settings(rooms_.Url(), backend_.RoomTicket(backend_.Token(ada)))));
  ASSERT_TRUE(PollUntil({&host.client, &leaver.client}, [&] { return host.connected && leaver.connected; }));
  ASSERT_TRUE(host.client.CreateRoom("Kept", {.maxPlayers = 2}));
  // The host is passed to each wait from here on, so that its connection keeps being served and
  // the room keeps a present member.
  ASSERT_TRUE(PollUntil({&host.client}, [&] { return host.joined == 1; }));
  ASSERT_TRUE(leaver.client.JoinRoom("Kept"));
  ASSERT_TRUE(PollUntil({&host.client, &leaver.client}, [&] { return leaver.joined == 1; }));
  ASSERT_EQ(leaver.client.LocalActorNumber(), 2);
  leaver.client.LeaveRoom(/*keepInactive=*/true);
  ASSERT_TRUE(PollUntil({&host.client, &leaver.client}, [&] { return leaver.left == 1; }));
  leaver.client.Disconnect();

  // Another player, with a ticket of her own, finds the seat taken.
  RecordingClient other;
  // A second connection for the host's user. It needs its own ticket, since the host's was spent
  // on connecting.
  ASSERT_TRUE(other.client.Connect(other.Settings(rooms_.Url(), backend_.RoomTicket(backend_.Token(eve)))));
  ASSERT_TRUE(PollUntil({&host.client, &other.client}, [&] { return other.connected == 1; }));
  other.client.JoinRoom("Kept");
  ASSERT_TRUE(PollUntil({&host.client, &other.client}, [&] { return !other.joinFailures.empty(); }));
  EXPECT_EQ(other.joinFailures.front(), engine::net::ErrorCode::kRoomFull);
  // The same player on a new connection, with a new ticket, takes it back.
  RecordingClient back;
  ASSERT_TRUE(back.client.Connect(back.Settings(rooms_.Url(), backend_.RoomTicket(backend_.Token(ada)))));
  ASSERT_TRUE(PollUntil({&host.client, &back.client}, [&] { return back.connected == 1; }));
  back.client.JoinRoom("Kept");
  ASSERT_TRUE(PollUntil({&host.client, &back.client},
                        [&] { return back.joined == 1 || !back.joinFailures.empty(); }));
  EXPECT_EQ(back.joined, 1);
  // The old number shows that the kept seat was resumed and not a new one given.
  EXPECT_EQ(back.client.LocalActorNumber(), 2);
}

TEST(AuthDown, AnUnreachableBackendIsReportedAsSuch) {
  // Starting a real backend and letting it go at the end of the block yields a port that was
  // usable a moment ago and now has nothing answering on it.
  int port = 0;
  {
    test_support::BackendProcess gone;
    port = gone.Port();
  }
  test_support::RoomsProcess rooms(
      test_support::RoomsOptions{"test", "", "http://127.0.0.1:" + std::to_string(port), {}});
  RecordingClient player;
  ASSERT_TRUE(player.client.Connect(player.Settings(rooms.Url(), "any")));
  ASSERT_TRUE(PollUntil(
      {&player.client}, [&] { return !player.disconnects.empty(); }, std::chrono::seconds(10)));
  // The cause differs from AuthRejected, so a player can tell a backend that is out of reach from
  // a ticket that was turned down.
  EXPECT_EQ(player.disconnects.front(), DisconnectCause::AuthUnavailable);
}

// The server is started with its default options, without a backend, so there is nothing to check
// the token against. The log has to say so, as a player's successful connection gives no sign of
// it.
TEST(NoAuth, WithoutAnAuthUrlAnyTokenIsAcceptedAndAWarningSaysSo) {
  test_support::RoomsProcess rooms;
  RecordingClient player;
  ASSERT_TRUE(player.client.Connect(player.Settings(rooms.Url(), "whatever")));
  ASSERT_TRUE(PollUntil({&player.client}, [&] { return player.connected == 1; }));
  EXPECT_NE(rooms.ServiceLog().find("no room ticket is checked"), std::string::npos);
}

}  // namespace
