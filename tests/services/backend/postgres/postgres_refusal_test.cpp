// Until the service's stores run on PostgreSQL, a postgresql:// --db is refused by name by every
// command, against a live server, and nothing is written: neither into that database nor into a
// file named like the URI.
#include "support/backend_process.h"
#include "support/postgres_process.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

int PublicTables(const std::string& url) {
  const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(url.c_str()), &PQfinish);
  const std::unique_ptr<PGresult, decltype(&PQclear)> result(
      PQexec(connection.get(), "SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"), &PQclear);
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) return -1;
  return std::stoi(PQgetvalue(result.get(), 0, 0));
}

TEST(PostgresRefusalTest, EveryCommandRefusesAPostgresDatabaseByName) {
  test_support::PostgresProcess server;
  const std::string url = server.Url();
  const std::vector<std::vector<std::string>> commands = {
      {"serve", "--db", url, "--port", "0"},
      {"user", "add", "--db", url},
      {"token", "1", "--db", url},
  };
  const auto before = std::filesystem::current_path();
  for (const auto& command : commands) {
    const auto result = test_support::RunBackend(
        command, {"SWITCHBACK_SIGNING_KEY=" + std::string(test_support::kTestSigningKey)});
    EXPECT_EQ(result.exit_code, 1) << command[0] << ": " << result.err;
    EXPECT_NE(result.err.find("PostgreSQL stores are not available in this build yet"), std::string::npos)
        << command[0] << ": " << result.err;
  }
  EXPECT_EQ(PublicTables(url), 0);
  EXPECT_FALSE(std::filesystem::exists(before / "postgresql:"));
}

}  // namespace
