/*
 * Runs the service as a real process and checks how it treats access tokens. One test crosses
 * eight unacceptable Authorization values with six endpoints, another moves the service's clock
 * past a token's lifetime, and the last reads the request log for secrets. Players come from
 * NewPlayer, tokens with unusual properties from the backend's Token and Admin calls. Balances are
 * checked through the ledger after the refusals, so a request that was answered 401 but still
 * booked would show.
 */
#include "backend_client.h"

#include "services/backend/auth/crypto.h"

#include <chrono>
#include <thread>

namespace backend_e2e {
namespace {

using AuthTest = BackendTest;

// The token with its payload swapped for one naming another user (signature kept).
std::string ClaimOtherUser(const std::string& token, std::int64_t other_user) {
  // Only the middle part between the first and last dot is replaced. For "h.p.s" the dots are at 1
  // and 3, so the result is "h." + the new payload + ".s", and the old signature no longer matches
  // what it signs.
  const auto first = token.find('.');
  const auto last = token.rfind('.');
  const std::string payload = backend::crypto::Base64UrlEncode(
      R"({"sub":")" + std::to_string(other_user) + R"(","uid":)" + std::to_string(other_user) +
      R"(,"typ":"access","iat":1,"exp":99999999999,"jti":"00"})");
  return token.substr(0, first + 1) + payload + token.substr(last);
}

TEST_F(AuthTest, EveryAuthenticatedEndpointRefusesBadTokensWith401AndJson) {
  const auto player = NewPlayer("100");
  const auto victim = NewPlayer("100");
  const std::string expired = backend_.Token(player.id, -60);
  const std::string refresh = backend_.Admin({"token", std::to_string(player.id), "--refresh"}).Lines().at(0);
  // A second service with its own database issues a complete token for its own user, so it is the
  // origin of the token that has to be noticed, not its form.
  test_support::BackendProcess elsewhere;
  const std::string foreign = elsewhere.Token(elsewhere.AddUser());

  struct Credential {
    const char* what;
    std::string header;  // the whole Authorization value; empty: no header
  };
  const Credential credentials[] = {
      {"no header", ""},
      {"another scheme", "Basic " + player.token},
      {"bearer without token", "Bearer "},
      {"garbage", "Bearer not-a-token"},
      {"payload swapped for another user", "Bearer " + ClaimOtherUser(player.token, victim.id)},
      {"signed by another database", "Bearer " + foreign},
      {"expired", "Bearer " + expired},
      {"refresh token", "Bearer " + refresh},
  };
  struct Endpoint {
    const char* method;
    std::string path;
    std::string body;
  };
  const Endpoint endpoints[] = {
      {"GET", "/authenticate/me?1", ""},
      {"POST", std::string("/game/join/") + kGame, R"({"coin":-1,"config":{}})"},
      {"POST", "/nft/list",
       R"({"pageNumber":1,"pageSize":10,"sortField":"id","sortOrder":"desc","filter":{}})"},
      {"POST", "/game_item",
       R"({"pageNumber":1,"pageSize":10,"sortField":"id","sortOrder":"asc","filter":{}})"},
      {"GET", "/game_item/1", ""},
      {"GET", "/game_item/buy/1", ""},
  };
  // BackendClient::Get puts "Bearer " before its token and sends no header for an empty one, so it
  // cannot produce the other scheme or the bare "Bearer " case. The plain client takes the header
  // value whole.
  httplib::Client http(backend_.Host(), backend_.Port());
  const std::string stamp = FileTimeText(Clock::now());
  for (const auto& endpoint : endpoints) {
    for (const auto& credential : credentials) {
      // The join signature headers are correct on each request, which leaves the Authorization
      // value as the reason for a refusal.
      httplib::Headers headers = {{"x-orvik-request-timestamp", stamp},
                                  {"x-orvik-signature", SignatureOf(backend_.SigningKey(), stamp)}};
      if (!credential.header.empty()) headers.emplace("Authorization", credential.header);
      const auto result = std::string(endpoint.method) == "GET"
                              ? http.Get(endpoint.path.c_str(), headers)
                              : http.Post(endpoint.path.c_str(), headers, endpoint.body, "application/json");
      // A transport failure leaves the result empty, and the lines below dereference it, so the
      // test has to stop here.
      ASSERT_TRUE(result) << endpoint.path;
      EXPECT_EQ(result->status, 401) << endpoint.path << " with " << credential.what;
      const Json body = Json::parse(result->body, nullptr, false);
      // The default is true so that an object without a "success" member fails the check. The same
      // goes for the empty default of "message".
      EXPECT_EQ(body.value("success", true), false) << endpoint.path << " with " << credential.what;
      EXPECT_FALSE(body.value("message", "").empty()) << endpoint.path << " with " << credential.what;
    }
  }
  // Nothing was booked for either player.
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"100"}));
  // The swapped payload names this account, so its ledger must also hold nothing but the opening
  // 100.
  EXPECT_EQ(backend_.Ledger(victim.id), (std::vector<std::string>{"100"}));
}

TEST_F(AuthTest, TokensExpireOnTheServiceClock) {
  const auto player = NewPlayer();
  const std::string hour =
      backend_.Admin({"token", std::to_string(player.id), "--ttl", "3600"}).Lines().at(0);
  EXPECT_EQ(client_.Profile(hour).status, 200);
  // The token lives 3600 seconds from offset 0, so 3601 puts the service just past its end without
  // any waiting. Going back to 0 below makes the same token valid again: expiry is judged per
  // request and a refusal leaves no mark on the token.
  backend_.SetClockOffset(3601);
  const auto answer = client_.Profile(hour);
  EXPECT_EQ(answer.status, 401);
  EXPECT_EQ(answer.body["success"], false);
  backend_.SetClockOffset(0);
  EXPECT_EQ(client_.Profile(hour).status, 200);
}

TEST_F(AuthTest, TheServiceLogNeverShowsTokensOrTheSigningKey) {
  const auto player = NewPlayer("10");
  ASSERT_EQ(client_.Profile(player.token).status, 200);
  ASSERT_EQ(client_.Join(player.token, R"({"coin":-1,"config":{}})").status, 200);
  // The real token is embedded in the refused one, so a log that echoed rejected credentials would
  // be caught by the searches below.
  ASSERT_EQ(client_.Get("/authenticate/me?1", "forged." + player.token).status, 401);
  // The request log is written out in batches: wait for the line itself.
  std::string log = backend_.ServiceLog();
  // Waits at most 200 times 50 ms, about ten seconds. The searches for secrets mean something only
  // once the lines of these requests are in the log.
  for (int wait = 0; wait < 200 && log.find("GET /authenticate/me 401") == std::string::npos; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = backend_.ServiceLog();
  }
  EXPECT_NE(log.find("GET /authenticate/me 200"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /authenticate/me 401"), std::string::npos) << log;  // the last request's line
  EXPECT_EQ(log.find(player.token), std::string::npos);
  // The signature part is searched for on its own, in case a token is logged in pieces.
  EXPECT_EQ(log.find(player.token.substr(player.token.rfind('.') + 1)), std::string::npos);
  EXPECT_EQ(log.find(backend_.SigningKey()), std::string::npos);
}

}  // namespace
}  // namespace backend_e2e
