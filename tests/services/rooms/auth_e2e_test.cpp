// With --auth-url the server admits a player only when the backend accepts its access token.
#include <gtest/gtest.h>

#include "support/backend_process.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using engine::net::DisconnectCause;
using test_support::PollUntil;
using test_support::RecordingClient;

class Auth : public ::testing::Test {
 protected:
  // Must stay declared before rooms_, whose options need the address of the running backend.
  // Destruction goes the other way, so the room server stops first.
  test_support::BackendProcess backend_;
  test_support::RoomsProcess rooms_{test_support::RoomsOptions{"test", "", backend_.BaseUrl(), {}}};
};

TEST_F(Auth, AValidTokenIsAdmitted) {
  RecordingClient player;
  const auto user = backend_.AddUser();
  ASSERT_TRUE(player.client.Connect(player.Settings(rooms_.Url(), backend_.Token(user))));
  // Waits for either outcome, so a refusal fails at the check below at once and not after the full
  // timeout.
  ASSERT_TRUE(
      PollUntil({&player.client}, [&] { return player.connected == 1 || !player.disconnects.empty(); }));
  EXPECT_EQ(player.connected, 1);
}

TEST_F(Auth, AForgedOrExpiredTokenIsRefusedWithAClearCause) {
  const auto user = backend_.AddUser();
  // A made-up token, one that expired 60 seconds ago, an empty one, and one with a line break that
  // would add a header line if copied unchecked into an HTTP request. Connect still returns true
  // for each; the refusal arrives later as a disconnect.
  const std::string tokens[] = {"forged-token", backend_.Token(user, -60), "", "line\r\nX-Evil: 1"};
  for (const auto& token : tokens) {
    RecordingClient player;
    ASSERT_TRUE(player.client.Connect(player.Settings(rooms_.Url(), token)));
    ASSERT_TRUE(PollUntil({&player.client}, [&] { return !player.disconnects.empty(); }));
    EXPECT_EQ(player.disconnects.front(), DisconnectCause::AuthRejected);
    EXPECT_EQ(player.connected, 0);
    EXPECT_NE(player.client.LastDisconnectMessage().find("refused"), std::string::npos);
  }
  // No token text reaches the server's log.
  EXPECT_EQ(rooms_.ServiceLog().find("forged-token"), std::string::npos);
}

TEST(AuthDown, AnUnreachableBackendIsReportedAsSuch) {
  int port = 0;
  {
    // Started only to obtain a port, then stopped at the end of the block so that the port no
    // longer answers.
    test_support::BackendProcess gone;
    port = gone.Port();
  }
  test_support::RoomsProcess rooms(
      test_support::RoomsOptions{"test", "", "http://127.0.0.1:" + std::to_string(port), {}});
  RecordingClient player;
  ASSERT_TRUE(player.client.Connect(player.Settings(rooms.Url(), "any")));
  // The cause is known only once the room server has failed to reach the backend, so this wait is
  // given ten seconds.
  ASSERT_TRUE(PollUntil(
      {&player.client}, [&] { return !player.disconnects.empty(); }, std::chrono::seconds(10)));
  // A different cause from AuthRejected, so a client can tell an outage from a bad token.
  EXPECT_EQ(player.disconnects.front(), DisconnectCause::AuthUnavailable);
}

TEST(NoAuth, WithoutAnAuthUrlAnyTokenIsAcceptedAndAWarningSaysSo) {
  // The default options name no backend, so there is nothing to ask about the token.
  test_support::RoomsProcess rooms;
  RecordingClient player;
  ASSERT_TRUE(player.client.Connect(player.Settings(rooms.Url(), "whatever")));
  ASSERT_TRUE(PollUntil({&player.client}, [&] { return player.connected == 1; }));
  EXPECT_NE(rooms.ServiceLog().find("every access token is accepted"), std::string::npos);
}

}  // namespace
