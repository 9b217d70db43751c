// Repeated signed joins, the credit cap and refresh token rotation.
#include "backend_client.h"

#include <atomic>
#include <thread>

namespace backend_e2e {
namespace {

using ReplayTest = BackendTest;

// Only the key and the time stamp go into the signature here, not the body or the account. A test
// can therefore send one set of headers with different bodies or tokens, and the service sees the
// same signature again.
httplib::Headers SignedAt(const std::string& key, Clock::time_point at) {
  const std::string stamp = FileTimeText(at);
  return {{"x-orvik-request-timestamp", stamp}, {"x-orvik-signature", SignatureOf(key, stamp)}};
}

TEST_F(ReplayTest, ARepeatedJoinGetsTheFirstAnswerAndBooksNothing) {
  const auto player = NewPlayer("10");
  const auto headers = SignedAt(backend_.SigningKey(), Clock::now());
  // The repeat carries another amount and another document: still only the first one counts.
  const auto first = client_.JoinWithHeaders(player.token, R"({"coin":-3,"config":{"A":1}})", headers);
  ASSERT_EQ(first.status, 200) << first.text;
  // The first body repeats the request exactly and the second changes both amount and document.
  // Both must get the stored answer, character for character.
  for (const char* body : {R"({"coin":-3,"config":{"A":1}})", R"({"coin":-9,"config":{"B":2}})"}) {
    const auto repeat = client_.JoinWithHeaders(player.token, body, headers);
    EXPECT_EQ(repeat.status, first.status) << body;
    EXPECT_EQ(repeat.text, first.text) << body;
  }
  EXPECT_EQ(backend_.Ledger(player.id, kGame), (std::vector<std::string>{"-3"}));
  const Json user = client_.Profile(player.token).body["user"];
  // 10 - 3 = 7. Had the identical repeat been booked as well, 4 would be left.
  EXPECT_EQ(user["coin"], "7");
  EXPECT_EQ(user["games"][0]["config"], Json::parse(R"({"A":1})"));
}

TEST_F(ReplayTest, ARefusedJoinRepeatedGetsTheSameRefusal) {
  const auto player = NewPlayer("2");
  const auto headers = SignedAt(backend_.SigningKey(), Clock::now());
  const auto first = client_.JoinWithHeaders(player.token, R"({"coin":-5,"config":{}})", headers);
  EXPECT_EQ(first.status, 422);
  // The player now has 2 + 10 = 12 coins, enough for the join of -5. If the repeat were judged
  // afresh it would succeed, so a second 422 shows that the refusal itself was kept.
  backend_.AddCoins(player.id, "10");
  const auto repeat = client_.JoinWithHeaders(player.token, R"({"coin":-5,"config":{}})", headers);
  EXPECT_EQ(repeat.status, 422);
  EXPECT_EQ(repeat.text, first.text);
  // Without a game the ledger lists all of the user's entries, here the two credits and no trace
  // of the refused join.
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"2", "10"}));
}

// A signature belongs to the account that used it first. Another account gets 403, neither the
// owner's stored answer nor a booking of its own, and both ledgers are read to show that nothing
// moved.
TEST_F(ReplayTest, AnotherAccountCannotUseTheSameSignature) {
  const auto owner = NewPlayer("10");
  const auto other = NewPlayer("10");
  const auto headers = SignedAt(backend_.SigningKey(), Clock::now());
  ASSERT_EQ(client_.JoinWithHeaders(owner.token, R"({"coin":-1,"config":{}})", headers).status, 200);
  const auto stolen = client_.JoinWithHeaders(other.token, R"({"coin":5,"config":{}})", headers);
  EXPECT_EQ(stolen.status, 403);
  EXPECT_EQ(stolen.body["success"], false);
  EXPECT_EQ(backend_.Ledger(other.id), (std::vector<std::string>{"10"}));
  EXPECT_EQ(backend_.Ledger(owner.id, kGame), (std::vector<std::string>{"-1"}));
}

// Eight threads send the same signed join at once. All must be answered with 200, yet only one may
// book, which holds only if looking up the signature and booking happen as one step in the
// service.
TEST_F(ReplayTest, SimultaneousRepeatsBookOnce) {
  const auto player = NewPlayer("10");
  const auto headers = SignedAt(backend_.SigningKey(), Clock::now());
  std::atomic<int> ok = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // Each thread has its own client so that the requests can really overlap.
      BackendClient own(backend_);
      if (own.JoinWithHeaders(player.token, R"({"coin":-1,"config":{}})", headers).status == 200) ++ok;
    });
  }
  // The threads use local variables by reference, so they must end before the counter is read and
  // before the test returns.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(ok, 8);
  EXPECT_EQ(backend_.Ledger(player.id, kGame), (std::vector<std::string>{"-1"}));
}

TEST(ReplayRestartTest, ARepeatAfterARestartStillBooksNothing) {
  test_support::TempFolder folder;
  test_support::BackendOptions options;
  options.db_file = folder.Path() / "kept.db";
  std::string first_text;
  std::int64_t player = 0;
  std::int64_t other = 0;
  std::string token;
  std::string other_token;
  httplib::Headers headers;
  {
    test_support::BackendProcess backend(options);
    backend.SetGameVersion(kGame, "1.0");
    player = backend.AddUser();
    backend.AddCoins(player, "10");
    token = backend.Token(player);
    other = backend.AddUser();
    backend.AddCoins(other, "10");
    other_token = backend.Token(other);
    headers = SignedAt(backend.SigningKey(), Clock::now());
    BackendClient client(backend);
    const auto first = client.JoinWithHeaders(token, R"({"coin":-4,"config":{}})", headers);
    ASSERT_EQ(first.status, 200);
    first_text = first.text;
  }
  test_support::BackendProcess again(options);
  BackendClient client(again);
  // Another account first: the restarted service has nothing of this stamp in memory, so only the
  // stored record can refuse it.
  const auto stolen = client.JoinWithHeaders(other_token, R"({"coin":5,"config":{}})", headers);
  EXPECT_EQ(stolen.status, 403) << stolen.text;
  EXPECT_EQ(stolen.body["success"], false);
  EXPECT_EQ(again.Ledger(other), (std::vector<std::string>{"10"}));
  const auto repeat = client.JoinWithHeaders(token, R"({"coin":-4,"config":{}})", headers);
  EXPECT_EQ(repeat.status, 200);
  EXPECT_EQ(repeat.text, first_text);
  EXPECT_EQ(again.Ledger(player), (std::vector<std::string>{"10", "-4"}));
}

// The limit is inclusive: 1000 passes, and one hundredth more is refused before anything reaches
// the ledger.
TEST_F(ReplayTest, PositiveAmountsAreCappedPerJoin) {
  const auto player = NewPlayer();
  EXPECT_EQ(client_.Join(player.token, R"({"coin":1000,"config":{}})").status, 200);
  const auto refused = client_.Join(player.token, R"({"coin":1000.01,"config":{}})");
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body["message"].get<std::string>().find("1000"), std::string::npos);
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"1000"}));
}

TEST_F(ReplayTest, ARefreshTokenWorksOnceAndItsReuseRevokesTheSuccessor) {
  const auto player = NewPlayer();
  // The admin command prints the token on its first output line; at throws if there was no output,
  // which ends the test there.
  const std::string refresh = backend_.Admin({"token", std::to_string(player.id), "--refresh"}).Lines().at(0);
  const auto first = client_.Get("/authenticate/refresh", refresh);
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body["success"], true);
  const std::string successor = first.body["result"]["refresh_token"];
  EXPECT_FALSE(first.body["result"]["access_token"].get<std::string>().empty());
  EXPECT_NE(successor, refresh);
  // The spent token is refused, and showing it again revokes what it was exchanged for.
  EXPECT_EQ(client_.Get("/authenticate/refresh", refresh).status, 401);
  EXPECT_EQ(client_.Get("/authenticate/refresh", successor).status, 401);
  // The player's access token belongs to another login (another admin token): it keeps working.
  EXPECT_EQ(client_.Profile(player.token).status, 200);
}

TEST_F(ReplayTest, AReplayedRefreshTokenEndsEveryTokenOfThatLogin) {
  const auto player = NewPlayer();
  // One login: the launcher's token, the pair the profile handed out for it, and the pair that the
  // thief's copied refresh token was exchanged for by its owner.
  const auto profile = client_.Profile(player.token);
  ASSERT_EQ(profile.status, 200) << profile.text;
  const std::string access = profile.body["tokens"]["access_token"];
  const std::string copied = profile.body["tokens"]["refresh_token"];
  const auto rotated = client_.Get("/authenticate/refresh", copied);
  ASSERT_EQ(rotated.status, 200) << rotated.text;
  const std::string rotated_access = rotated.body["result"]["access_token"];
  const std::string rotated_refresh = rotated.body["result"]["refresh_token"];
  // Another login of the same player (another device).
  const std::string other_login = backend_.Token(player.id);

  EXPECT_EQ(client_.Get("/authenticate/refresh", copied).status, 401);
  for (const std::string* token : {&player.token, &access, &rotated_access}) {
    const auto refused = client_.Profile(*token);
    EXPECT_EQ(refused.status, 401) << refused.text;
    EXPECT_EQ(refused.body.value("success", true), false);
    EXPECT_FALSE(refused.body.contains("tokens"));
    EXPECT_EQ(client_.Post("/rooms/tickets", R"({"app_id":"switchback"})", *token).status, 401);
  }
  EXPECT_EQ(client_.Get("/authenticate/refresh", rotated_refresh).status, 401);
  // The ended login stays ended across a restart; the other login keeps working.
  test_support::BackendProcess restarted({.db = backend_.Db()});
  BackendClient after(restarted);
  EXPECT_EQ(after.Profile(access).status, 401);
  EXPECT_EQ(after.Profile(other_login).status, 200);
}

TEST_F(ReplayTest, ARoomTicketMintedBeforeItsLoginEndedIsRefusedAtRedeem) {
  const auto player = NewPlayer();
  const auto profile = client_.Profile(player.token);
  ASSERT_EQ(profile.status, 200) << profile.text;
  const std::string copied = profile.body["tokens"]["refresh_token"];
  const std::string other_login = backend_.Token(player.id);
  const auto ticket_of = [&](const std::string& token) {
    const auto issued = client_.Post("/rooms/tickets", R"({"app_id":"switchback"})", token);
    EXPECT_EQ(issued.status, 200) << issued.text;
    return issued.body["result"].value("ticket", "");
  };
  const auto redeem = [&](const std::string& ticket) {
    return client_.Post("/rooms/tickets/redeem", Json{{"ticket", ticket}, {"app_id", "switchback"}}.dump());
  };
  const std::string unredeemed = ticket_of(player.token);
  const std::string of_other_login = ticket_of(other_login);
  ASSERT_EQ(client_.Get("/authenticate/refresh", copied).status, 200);
  ASSERT_EQ(client_.Get("/authenticate/refresh", copied).status, 401);  // the copy shown: login ended

  const auto refused = redeem(unredeemed);
  EXPECT_EQ(refused.status, 401) << refused.text;
  EXPECT_EQ(refused.body.value("success", true), false);
  EXPECT_EQ(redeem(unredeemed).status, 401) << "stays refused";
  EXPECT_EQ(redeem(of_other_login).status, 200) << "another login of the player keeps its ticket";
}

TEST_F(ReplayTest, NoTokenMintedFromAnotherOutlivesIt) {
  const auto player = NewPlayer();
  const std::string id = std::to_string(player.id);
  struct Case {
    const char* what;
    std::string token;    // a 60-second admin token
    const char* path;     // where it is traded for a pair
    const char* members;  // where the pair is in the answer
  };
  const Case cases[] = {
      {"access token traded at the profile", backend_.Admin({"token", id, "--ttl", "60"}).Lines().at(0),
       "/authenticate/me?1", "tokens"},
      {"refresh token traded at refresh",
       backend_.Admin({"token", id, "--refresh", "--ttl", "60"}).Lines().at(0), "/authenticate/refresh",
       "result"},
  };
  std::vector<std::pair<const char*, Json>> pairs;
  for (const auto& c : cases) {
    const auto answer = client_.Get(c.path, c.token);
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.text;
    pairs.emplace_back(c.what, answer.body[c.members]);
  }
  // Good now, gone 60 s on (however long this test took so far), though the service's own tokens
  // live a day and a month.
  for (const auto& [what, pair] : pairs)
    EXPECT_EQ(client_.Profile(pair["access_token"]).status, 200) << what;
  backend_.SetClockOffset(60);
  for (const auto& [what, pair] : pairs) {
    EXPECT_EQ(client_.Profile(pair["access_token"]).status, 401) << what;
    EXPECT_EQ(client_.Get("/authenticate/refresh", pair["refresh_token"]).status, 401) << what;
  }
}

TEST_F(ReplayTest, TokenLifetimesAreCapped) {
  const auto player = NewPlayer();
  const std::string id = std::to_string(player.id);
  // 7776000 seconds are 90 days, the longest lifetime accepted; one second more makes the command
  // fail, for refresh tokens as well.
  EXPECT_EQ(backend_.Admin({"token", id, "--ttl", "7776000"}).exit_code, 0);
  EXPECT_NE(backend_.Admin({"token", id, "--ttl", "7776001"}).exit_code, 0);
  EXPECT_NE(backend_.Admin({"token", id, "--refresh", "--ttl", "7776001"}).exit_code, 0);
}

}  // namespace
}  // namespace backend_e2e
