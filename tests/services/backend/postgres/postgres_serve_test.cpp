// The service and its admin commands on a PostgreSQL database, against a live server of the test's
// own: what they share, what the service refuses at start, and a database that goes away and comes
// back under a running service.
#include "services/backend/backend_client.h"
#include "support/backend_process.h"
#include "support/postgres_process.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace backend_e2e {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> ServeEnvironment() {
  return {"SWITCHBACK_SIGNING_KEY=" + std::string(test_support::kTestSigningKey)};
}

void Execute(const std::string& url, const std::string& sql) {
  const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(url.c_str()), &PQfinish);
  const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection.get(), sql.c_str()), &PQclear);
  ASSERT_EQ(PQresultStatus(result.get()), PGRES_COMMAND_OK) << PQerrorMessage(connection.get());
}

httplib::Result SignedJoin(httplib::Client& http, const std::string& token, const std::string& body) {
  const std::string stamp = FileTimeText(Clock::now());
  return http.Post("/game/join/" + std::string(kGame),
                   {{"Authorization", "Bearer " + token},
                    {"x-orvik-request-timestamp", stamp},
                    {"x-orvik-signature", SignatureOf(test_support::kTestSigningKey, stamp)}},
                   body, "application/json");
}

TEST(PostgresServeTest, AdminCommandsAndTheServiceShareTheDatabaseAndNoFileIsMade) {
  test_support::PostgresProcess server;
  test_support::BackendProcess backend({.db = server.Url()});
  backend.SetGameVersion(kGame, "1.0");
  const auto player = backend.AddUser("pg@example.com");
  EXPECT_EQ(backend.AddCoins(player, "12.5"), "12.5");
  const std::string token = backend.Token(player);
  BackendClient client(backend);
  const auto joined = client.Join(token, R"({"coin":-2.5,"config":{"level":3}})");
  ASSERT_EQ(joined.status, 200) << joined.text;
  EXPECT_EQ(backend.Ledger(player), (std::vector<std::string>{"12.5", "-2.5"}));
  const auto profile = client.Profile(token);
  ASSERT_EQ(profile.status, 200) << profile.text << backend.ServiceLog();
  EXPECT_EQ(profile.body["user"]["email"], "pg@example.com");
  EXPECT_EQ(profile.body["user"]["coin"], "10");
  EXPECT_FALSE(std::filesystem::exists("postgresql:"));
  // The password of a URI never reaches the log.
  EXPECT_EQ(backend.ServiceLog().find("s3cret"), std::string::npos);
}

TEST(PostgresServeTest, TheServiceRefusesADatabaseThatWouldAcknowledgeWritesBeforeTheyAreDurable) {
  test_support::PostgresProcess server;
  const std::string url = server.CreateDatabase("unsynced");
  Execute(url, "ALTER DATABASE unsynced SET synchronous_commit = off");
  const auto result = test_support::RunBackend({"serve", "--db", url, "--port", "0"}, ServeEnvironment());
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_NE(result.err.find("synchronous_commit off"), std::string::npos) << result.err;
}

TEST(PostgresServeTest, ADatabaseAwayIsAnswered503AndAServerBackIsPickedUpWithNothingAcknowledgedLost) {
  test_support::PostgresProcess server;
  test_support::BackendProcess backend(
      {.db = server.Url(), .serve_args = {"--db-writers", "2", "--db-readers", "2"}});
  backend.SetGameVersion(kGame, "1.0");
  const auto player = backend.AddUser();
  backend.AddCoins(player, "100");
  const std::string token = backend.Token(player);
  httplib::Client http(backend.Host(), backend.Port());
  http.set_read_timeout(30s);
  std::vector<std::string> acknowledged = {"100"};
  const auto spend = [&] {
    auto answer = SignedJoin(http, token, R"({"coin":-1,"config":{}})");
    if (answer && answer->status == 200) acknowledged.push_back("-1");
    return answer;
  };
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(spend()->status, 200);

  server.Kill();
  // Every connection of both pools finds the server gone: more requests than connections.
  for (int i = 0; i < 4; ++i) {
    const auto health = http.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503) << health->body;
    EXPECT_EQ(health->get_header_value("Retry-After"), "1");
    const auto join = spend();
    ASSERT_TRUE(join);
    EXPECT_EQ(join->status, 503) << join->body;
    EXPECT_EQ(join->get_header_value("Retry-After"), "1");
  }
  EXPECT_TRUE(backend.Running());

  server.Start();
  // The node connects again by itself on the next request that needs the database.
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto health = http.Get("/health");
    status = health ? health->status : 0;
    if (status == 200) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(status, 200) << backend.ServiceLog();
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(spend()->status, 200) << backend.ServiceLog();
  EXPECT_EQ(backend.Ledger(player), acknowledged);
  EXPECT_TRUE(backend.Running());
}

}  // namespace
}  // namespace backend_e2e
