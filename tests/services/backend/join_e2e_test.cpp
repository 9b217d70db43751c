/*
 * Sends game joins to a running service and checks what they book, which config they leave stored
 * and which requests are turned away. The effects are read back by two routes, the player's
 * profile and the ledger. Tests of refused joins compare the ledger with the opening amount, since
 * a status alone would not reveal a booking made before the refusal. Joins with coin 0 change the
 * config without touching the ledger, which lets the config tests run apart from the balance.
 */
#include "backend_client.h"

#include <atomic>
#include <thread>

namespace backend_e2e {
namespace {

using JoinTest = BackendTest;

// Looks only at the player's first game entry, which is enough as these players join a single
// game. A missing entry gives the text "no entry", so it cannot be confused with a stored config
// of null.
Json StoredConfig(BackendClient& client, const std::string& token) {
  const Json games = client.Profile(token).body["user"]["games"];
  return games.empty() ? Json("no entry") : games[0]["config"];
}

TEST_F(JoinTest, SignedDeltasAreBookedAndMoveTheBalance) {
  const auto player = NewPlayer("10");
  for (const char* body :
       {R"({"coin":-1,"config":{}})", R"({"coin":-2,"config":{}})", R"({"coin":-4,"config":{}})"}) {
    const auto answer = client_.Join(player.token, body);
    ASSERT_EQ(answer.status, 200) << answer.text;
    EXPECT_EQ(answer.body["success"], true);
    EXPECT_EQ(answer.body["result"]["game_slug"], kGame);
  }
  // 10 - 1 - 2 - 4 leaves 3. The balance arrives as text, whereas the entry's coin figure below is
  // a number.
  EXPECT_EQ(client_.Profile(player.token).body["user"]["coin"], "3");
  EXPECT_EQ(backend_.Ledger(player.id, kGame), (std::vector<std::string>{"-1", "-2", "-4"}));
  // Without a game the ledger also lists the opening 10, which was not booked through any game and
  // is therefore absent from the line above.
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"10", "-1", "-2", "-4"}));
  // The entry's own coin figure is the sum booked through the game.
  EXPECT_EQ(client_.Profile(player.token).body["user"]["games"][0]["coin"], -7.0);
}

TEST_F(JoinTest, CreditsAndZeroJoins) {
  const auto player = NewPlayer();
  ASSERT_EQ(client_.Join(player.token, R"({"coin":0,"config":{}})").status, 200);
  ASSERT_EQ(client_.Join(player.token, R"({"coin":5,"config":{}})").status, 200);
  // The player was created without an amount, so the credit of 5 is the entire balance.
  EXPECT_EQ(client_.Profile(player.token).body["user"]["coin"], "5");
  // A zero join books nothing.
  EXPECT_EQ(backend_.Ledger(player.id, kGame), (std::vector<std::string>{"5"}));
}

TEST_F(JoinTest, SpendBeyondTheBalanceIsRefusedAndChangesNothing) {
  const auto player = NewPlayer("5");
  // The body carries a new config besides the overspend of 6 against 5. Both parts have to be
  // dropped together.
  const auto answer = client_.Join(player.token, R"({"coin":-6,"config":{"Collection":{}}})");
  EXPECT_EQ(answer.status, 422);
  EXPECT_EQ(answer.body["success"], false);
  EXPECT_EQ(answer.body["message"], "Insufficient balance");
  const Json user = client_.Profile(player.token).body["user"];
  EXPECT_EQ(user["coin"], "5");
  EXPECT_TRUE(user["games"].empty());  // not even the entry was created
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"5"}));
  // Spending exactly the balance works.
  EXPECT_EQ(client_.Join(player.token, R"({"coin":-5,"config":{}})").status, 200);
  EXPECT_EQ(client_.Profile(player.token).body["user"]["coin"], "0");
}

TEST_F(JoinTest, EmptyConfigKeepsTheStoredDocumentAnyOtherValueReplacesIt) {
  const auto player = NewPlayer("10");
  const Json saved = Json::parse(
      R"({"Collection":{"PlayerData":{"SkinIDs":[0],"CurrentSkinID":0,"Exp":0,"BoosterDatas":[],"GameConfigs":[]}}})");
  // Coin 0 lets this join store the document without spending anything.
  ASSERT_EQ(client_.Join(player.token, R"({"coin":0,"config":)" + saved.dump() + "}").status, 200);
  EXPECT_EQ(StoredConfig(client_, player.token), saved);
  // The document comes back member for member, in its own order.
  EXPECT_EQ(StoredConfig(client_, player.token).dump(), saved.dump());

  // The empty config comes with a real debit, so the join is booked and yet the stored document
  // stays.
  ASSERT_EQ(client_.Join(player.token, R"({"coin":-3,"config":{}})").status, 200);
  EXPECT_EQ(StoredConfig(client_, player.token), saved);

  struct Case {
    const char* config;
    Json stored;
  };
  // Only an empty object at the top means "keep". A null, or an object whose Collection is empty,
  // is a value like any other and overwrites what was there.
  const Case replacements[] = {
      {R"({"Collection":{"PlayerData":null}})", Json::parse(R"({"Collection":{"PlayerData":null}})")},
      {"null", Json(nullptr)},
      {R"({"Collection":{}})", Json::parse(R"({"Collection":{}})")},
  };
  // The cases build on each other: each one replaces the document left by the case before it, so a
  // join that kept the old value would be noticed.
  for (const auto& c : replacements) {
    ASSERT_EQ(client_.Join(player.token, std::string(R"({"coin":0,"config":)") + c.config + "}").status, 200);
    EXPECT_EQ(StoredConfig(client_, player.token), c.stored) << c.config;
  }
}

TEST_F(JoinTest, BadBodiesAndUnknownGamesAreRefusedWithJson) {
  const auto player = NewPlayer("10");
  struct Case {
    const char* what;
    std::string body;
    std::string slug;
    int status;
  };
  // Each row but the last names the known game, so its 400 is about the body. The last has a good
  // body and gets 404 for the game alone. The amount -1.005 has three decimals, one more than a
  // hundredth allows.
  const Case cases[] = {
      {"not JSON", "coin=-1", kGame, 400},
      {"not an object", "[1]", kGame, 400},
      {"coin missing", R"({"config":{}})", kGame, 400},
      {"coin as text", R"({"coin":"-1","config":{}})", kGame, 400},
      {"coin finer than a hundredth", R"({"coin":-1.005,"config":{}})", kGame, 400},
      {"unknown game", R"({"coin":-1,"config":{}})", "other-game", 404},
  };
  for (const auto& c : cases) {
    const auto answer = client_.Join(player.token, c.body, c.slug);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.body["success"], false) << c.what;
    EXPECT_FALSE(answer.body["message"].get<std::string>().empty()) << c.what;
  }
  // Several bodies hold a recognisable -1, so this also shows that no part of a refused body was
  // booked.
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"10"}));
}

TEST_F(JoinTest, SignatureProblemsAreRefusedBeforeAnythingIsBooked) {
  const auto player = NewPlayer("10");
  // Taken once, so that all the stamps below are measured from the same moment.
  const auto now = Clock::now();
  const std::string stamp = FileTimeText(now);
  const std::string old = FileTimeText(now - std::chrono::minutes(10));
  const std::string ahead = FileTimeText(now + std::chrono::minutes(10));
  const std::string key = backend_.SigningKey();
  struct Case {
    const char* what;
    httplib::Headers headers;
  };
  // The old and the early timestamps carry correct signatures over their own text, so only their
  // distance from the present can cause the refusal. The same goes for the Unix seconds: a good
  // signature does not rescue a number in the wrong unit.
  const Case cases[] = {
      {"no headers", {}},
      {"no timestamp", {{"x-orvik-signature", SignatureOf(key, stamp)}}},
      {"no signature", {{"x-orvik-request-timestamp", stamp}}},
      {"signature of another text",
       {{"x-orvik-request-timestamp", stamp}, {"x-orvik-signature", SignatureOf(key, old)}}},
      {"another key",
       {{"x-orvik-request-timestamp", stamp},
        {"x-orvik-signature", SignatureOf("ffffffffffffffffffffffffffffffff", stamp)}}},
      {"ten minutes old", {{"x-orvik-request-timestamp", old}, {"x-orvik-signature", SignatureOf(key, old)}}},
      {"ten minutes ahead",
       {{"x-orvik-request-timestamp", ahead}, {"x-orvik-signature", SignatureOf(key, ahead)}}},
      {"Unix seconds",
       {{"x-orvik-request-timestamp", "1704067200"}, {"x-orvik-signature", SignatureOf(key, "1704067200")}}},
  };
  // The same body goes out in every case, so the headers alone decide the outcome.
  for (const auto& c : cases) {
    const auto answer = client_.JoinWithHeaders(player.token, R"({"coin":-1,"config":{}})", c.headers);
    EXPECT_EQ(answer.status, 403) << c.what;
    EXPECT_EQ(answer.body["success"], false) << c.what;
    EXPECT_TRUE(answer.body["message"].is_string()) << c.what;
  }
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"10"}));
  // A second request with the same timestamp is a repeat of the first: answered alike, booked once.
  const httplib::Headers same = {{"x-orvik-request-timestamp", stamp},
                                 {"x-orvik-signature", SignatureOf(key, stamp)}};
  // This timestamp already appeared in refused requests above. They must not have used it up, or
  // the first valid join would be treated as a repeat.
  const auto first = client_.JoinWithHeaders(player.token, R"({"coin":-1,"config":{}})", same);
  const auto repeat = client_.JoinWithHeaders(player.token, R"({"coin":-1,"config":{}})", same);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(repeat.status, 200);
  // Equal text means the client cannot tell a repeat from the first answer, so a retry after a
  // lost reply does no harm.
  EXPECT_EQ(repeat.text, first.text);
  EXPECT_EQ(backend_.Ledger(player.id, kGame), (std::vector<std::string>{"-1"}));
}

TEST_F(JoinTest, ConcurrentSpendsNeverOverdrawOrLoseABooking) {
  const auto player = NewPlayer("30");
  // Four threads with ten joins each try to spend 40 of 30 coins. In whatever order they run,
  // exactly 30 joins must succeed and 10 must be refused.
  constexpr int kThreads = 4;
  constexpr int kEach = 10;
  std::atomic<int> accepted = 0;
  std::atomic<int> refused = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The counters and the player are captured by reference, which is sound because all threads
    // are joined before those variables go out of scope.
    threads.emplace_back([&] {
      BackendClient own(backend_);  // one connection per thread, as separate devices would have
      for (int i = 0; i < kEach; ++i) {
        const int status = own.Join(player.token, R"({"coin":-1,"config":{}})").status;
        // Any other status raises neither counter, so an unexpected failure makes the totals below
        // fall short.
        if (status == 200) ++accepted;
        if (status == 422) ++refused;
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(accepted, 30);
  EXPECT_EQ(refused, kThreads * kEach - 30);
  EXPECT_EQ(client_.Profile(player.token).body["user"]["coin"], "0");
  // Thirty ledger rows for thirty accepted joins: the balance alone would not show a booking that
  // was lost or doubled.
  EXPECT_EQ(backend_.Ledger(player.id, kGame).size(), 30u);
}

// Splits a line at its tabs and keeps empty fields: "a\t\tb" gives "a", "" and "b". A line without
// a tab gives one field, even when it is empty.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  // The last field has no tab behind it, so the loop leaves it over.
  fields.push_back(line.substr(start));
  return fields;
}

TEST_F(JoinTest, LedgerLongFormShowsSignedJoinsAndUnsignedAdminBookings) {
  const auto player = NewPlayer("10");
  ASSERT_EQ(client_.Join(player.token, R"({"coin":-2,"config":{}})").status, 200);
  const auto lines = backend_.Admin({"ledger", std::to_string(player.id), "--long"}).Lines();
  // Stops the test here if the count is wrong, because the lines are indexed right below; the
  // field counts are asserted for the same reason.
  ASSERT_EQ(lines.size(), 2u);
  auto first = Fields(lines[0]);
  auto second = Fields(lines[1]);
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(first[1].size(), 19u);  // UTC date and time
  EXPECT_EQ(first[1][10], 'T');
  // The date differs from run to run, so after its shape is checked it is removed and the other
  // five fields are compared exactly.
  first.erase(first.begin() + 1);
  second.erase(second.begin() + 1);
  EXPECT_EQ(first, (std::vector<std::string>{"1", "10", "-", "unsigned", "admin"}));
  EXPECT_EQ(second, (std::vector<std::string>{"2", "-2", "switchback", "signed", "join"}));
}

}  // namespace
}  // namespace backend_e2e
