// The PostgreSQL fixture gives the backend's tests a real server of their own: reachable at its
// URI, keeping what it committed across a crash, and handing out empty databases.
#include "support/postgres_process.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Connection Connect(const std::string& url) {
  Connection connection(PQconnectdb(url.c_str()), &PQfinish);
  if (PQstatus(connection.get()) != CONNECTION_OK)
    throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(connection.get()));
  return connection;
}

// Runs one statement; its rows' first column, each as text.
std::vector<std::string> Query(PGconn* connection, const std::string& sql) {
  const Result result(PQexec(connection, sql.c_str()), &PQclear);
  const auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error(sql + ": " + PQerrorMessage(connection));
  std::vector<std::string> rows;
  for (int row = 0; row < PQntuples(result.get()); ++row)
    rows.emplace_back(PQgetvalue(result.get(), row, 0));
  return rows;
}

TEST(PostgresProcessTest, ServesItsDatabaseOnLoopbackWithFsyncOn) {
  test_support::PostgresProcess server;
  EXPECT_EQ(server.Url().rfind("postgresql://", 0), 0u) << server.Url();
  EXPECT_NE(server.Url().find("@127.0.0.1:" + std::to_string(server.Port()) + "/"), std::string::npos);
  const auto connection = Connect(server.Url());
  EXPECT_EQ(Query(connection.get(), "SELECT current_database()"), std::vector<std::string>{"switchback"});
  EXPECT_EQ(Query(connection.get(), "SHOW fsync"), std::vector<std::string>{"on"});
  EXPECT_EQ(Query(connection.get(), "SHOW listen_addresses"), std::vector<std::string>{"127.0.0.1"});
  EXPECT_EQ(Query(connection.get(), "SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"),
            std::vector<std::string>{"0"});
}

TEST(PostgresProcessTest, CommittedRowsOutliveAKilledServer) {
  test_support::PostgresProcess server;
  {
    const auto connection = Connect(server.Url());
    Query(connection.get(), "CREATE TABLE kept (value INTEGER NOT NULL)");
    Query(connection.get(), "INSERT INTO kept VALUES (7), (11)");
    Query(connection.get(), "BEGIN");
    Query(connection.get(), "INSERT INTO kept VALUES (13)");  // never committed
    server.Kill();
  }
  EXPECT_FALSE(server.Running());
  EXPECT_THROW(Connect(server.Url()), std::runtime_error);
  server.Start();
  const auto connection = Connect(server.Url());
  EXPECT_EQ(Query(connection.get(), "SELECT value FROM kept ORDER BY value"),
            (std::vector<std::string>{"7", "11"}));
}

TEST(PostgresProcessTest, CreatesFurtherEmptyDatabasesAndRefusesNamesThatAreNotPlain) {
  test_support::PostgresProcess server;
  const std::string url = server.CreateDatabase("second_one");
  EXPECT_EQ(url, server.UrlOf("second_one"));
  const auto connection = Connect(url);
  EXPECT_EQ(Query(connection.get(), "SELECT current_database()"), std::vector<std::string>{"second_one"});
  for (const std::string name : {"", "a b", "x;DROP DATABASE switchback", "name\"quoted"})
    EXPECT_THROW(server.CreateDatabase(name), std::invalid_argument) << name;
}

}  // namespace
