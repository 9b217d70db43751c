#include "backend_client.h"

#include "services/backend/auth/crypto.h"
#include "services/backend/storage/database_file.h"

#include <atomic>
#include <thread>
#include <vector>

namespace backend_e2e {
namespace {

constexpr const char* kRoomsApp = "switchback";

class RoomTicketTest : public BackendTest {
 protected:
  Answer Ask(const std::string& token, const std::string& app_id = kRoomsApp) {
    return client_.Post("/rooms/tickets", Json{{"app_id", app_id}}.dump(), token);
  }
  std::string TicketFor(const std::string& token) {
    const auto answer = Ask(token);
    EXPECT_EQ(answer.status, 200) << answer.text;
    return answer.body["result"].value("ticket", "");
  }
  Answer Redeem(const std::string& ticket, const std::string& app_id = kRoomsApp) {
    return client_.Post("/rooms/tickets/redeem", Json{{"ticket", ticket}, {"app_id", app_id}}.dump());
  }
  static void ExpectRefused(const Answer& answer, const std::string& what) {
    EXPECT_EQ(answer.status, 401) << what << ": " << answer.text;
    EXPECT_EQ(answer.body.value("success", true), false) << what;
    EXPECT_FALSE(answer.body.value("message", "").empty()) << what;
  }
};

TEST_F(RoomTicketTest, ATicketNamesItsPlayerOnceForItsApp) {
  const std::int64_t id = backend_.AddUser("ada@example.com");
  const std::string token = backend_.Token(id);
  const auto issued = Ask(token);
  ASSERT_EQ(issued.status, 200) << issued.text;
  EXPECT_EQ(issued.body["success"], true);
  EXPECT_EQ(issued.body["message"], "");
  const std::string ticket = issued.body["result"]["ticket"];
  EXPECT_GE(ticket.size(), 40u);
  EXPECT_EQ(issued.body["result"]["expires_in"], 120);
  EXPECT_NE(ticket, TicketFor(token)) << "tickets are random";

  const auto redeemed = Redeem(ticket);
  ASSERT_EQ(redeemed.status, 200) << redeemed.text;
  EXPECT_EQ(
      redeemed.body,
      (Json{{"success", true},
            {"message", ""},
            {"result", {{"user_id", std::to_string(id)}, {"username", "player" + std::to_string(id)}}}}));
  ExpectRefused(Redeem(ticket), "a second redeem");
}

TEST_F(RoomTicketTest, TicketsForOtherAppsUnknownOrExpiredAreRefused) {
  const auto player = NewPlayer();
  const std::string for_other_app = TicketFor(player.token);
  ExpectRefused(Redeem(for_other_app, "another-game"), "another app id");
  // Shown to the wrong app, the ticket is not spent: its own app still takes it.
  EXPECT_EQ(Redeem(for_other_app).status, 200);

  ExpectRefused(Redeem(player.token), "an access token in place of a ticket");
  ExpectRefused(Redeem("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), "an unknown ticket");
  ExpectRefused(Redeem(""), "an empty ticket");
  ExpectRefused(Redeem(std::string(5000, 'A')), "an overlong ticket");

  // On the service clock: 120 s on (however long this test took so far) the ticket is refused.
  // The exact last second is checked on the store, where the test holds the clock.
  const std::string late = TicketFor(player.token);
  backend_.SetClockOffset(120);
  ExpectRefused(Redeem(late), "an expired ticket");
  backend_.SetClockOffset(0);
  ExpectRefused(Redeem(late), "an expired ticket after the clock went back");
}

TEST_F(RoomTicketTest, OnlyAValidAccessTokenGetsATicketAndBodiesAreChecked) {
  const auto player = NewPlayer();
  const std::string refresh = backend_.Admin({"token", std::to_string(player.id), "--refresh"}).Lines().at(0);
  ExpectRefused(Ask(""), "no token");
  ExpectRefused(Ask(refresh), "a refresh token");
  ExpectRefused(Ask(backend_.Token(player.id, -1)), "an expired token");

  struct Case {
    const char* path;
    std::string body;
  };
  const Case bad_bodies[] = {
      {"/rooms/tickets", "{}"},
      {"/rooms/tickets", R"({"app_id":7})"},
      {"/rooms/tickets", R"({"app_id":""})"},
      {"/rooms/tickets", R"({"app_id":"with space"})"},
      {"/rooms/tickets", Json{{"app_id", std::string(65, 'a')}}.dump()},
      {"/rooms/tickets", "not json"},
      {"/rooms/tickets/redeem", R"({"app_id":"switchback"})"},
      {"/rooms/tickets/redeem", R"({"ticket":5,"app_id":"switchback"})"},
      {"/rooms/tickets/redeem", R"({"ticket":"x"})"},
  };
  for (const auto& bad : bad_bodies) {
    const auto answer = client_.Post(bad.path, bad.body, player.token);
    EXPECT_EQ(answer.status, 400) << bad.path << " " << bad.body;
    EXPECT_EQ(answer.body.value("success", true), false) << bad.body;
  }
}

TEST_F(RoomTicketTest, TheDatabaseHoldsOnlyAHashOfEachTicket) {
  const auto player = NewPlayer();
  const std::string ticket = TicketFor(player.token);
  const auto db = backend::storage::ConnectDatabase(backend::storage::ParseDatabaseLocation(backend_.Db()));
  auto rows = db->Prepare("SELECT ticket_hash, user_id, app_id FROM room_tickets");
  ASSERT_TRUE(rows.Step());
  EXPECT_EQ(rows.Text(0), backend::crypto::ToHex(backend::crypto::Sha256(ticket)));
  EXPECT_EQ(rows.Int(1), player.id);
  EXPECT_EQ(rows.Text(2), kRoomsApp);
  EXPECT_FALSE(rows.Step());
}

TEST_F(RoomTicketTest, AnotherNodeOnTheSameDatabaseRedeemsATicketOnceUnderRaces) {
  const auto player = NewPlayer();
  test_support::BackendProcess other({.db = backend_.Db()});
  const std::string ticket = TicketFor(player.token);
  constexpr int kRacers = 8;
  std::atomic<int> taken{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> racers;
  for (int i = 0; i < kRacers; ++i) {
    racers.emplace_back([&, i] {
      const auto& node = i % 2 == 0 ? backend_ : other;
      httplib::Client http(node.Host(), node.Port());
      const auto result =
          http.Post("/rooms/tickets/redeem", Json{{"ticket", ticket}, {"app_id", kRoomsApp}}.dump(),
                    "application/json");
      if (result && result->status == 200) ++taken;
      if (result && result->status == 401) ++refused;
    });
  }
  for (auto& racer : racers)
    racer.join();
  EXPECT_EQ(taken.load(), 1);
  EXPECT_EQ(refused.load(), kRacers - 1);
}

}  // namespace
}  // namespace backend_e2e
