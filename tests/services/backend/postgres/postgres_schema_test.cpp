// The PostgreSQL schema is the SQLite schema: the same tables, the same columns, the same starting
// rows, at the same version; it is made once, and another program's database is never written into.
#include "services/backend/storage/postgres/postgres_schema.h"

#include "services/backend/storage/database_file.h"
#include "services/backend/storage/settings_store.h"
#include "support/postgres_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using backend::storage::StorageError;
namespace postgres = backend::storage::postgres;
using Columns = std::set<std::pair<std::string, std::string>>;  // table, column

template <class Db>
std::set<std::string> Rows(Db& db, const std::string& sql) {
  std::set<std::string> rows;
  auto statement = db.Prepare(sql);
  while (statement.Step())
    rows.insert(statement.Text(0));
  return rows;
}

class PostgresSchemaTest : public ::testing::Test {
 protected:
  PostgresSchemaTest() : sqlite_(backend::storage::OpenBackendDatabase(folder_.Path() / "backend.db").db) {}
  test_support::TempFolder folder_;
  test_support::PostgresProcess server_;
  std::unique_ptr<backend::storage::Database> sqlite_;
};

TEST_F(PostgresSchemaTest, MatchesTheSqliteSchemaColumnForColumn) {
  postgres::Connection db(server_.Url());
  postgres::EnsureSchema(db);

  Columns on_sqlite;
  auto sqlite_columns = sqlite_->Prepare(
      "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
      "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'");
  while (sqlite_columns.Step())
    on_sqlite.emplace(sqlite_columns.Text(0), sqlite_columns.Text(1));
  Columns on_postgres;
  auto postgres_columns = db.Prepare(
      "SELECT table_name, column_name FROM information_schema.columns "
      "WHERE table_schema = current_schema() AND table_name <> 'schema_version'");
  while (postgres_columns.Step())
    on_postgres.emplace(postgres_columns.Text(0), postgres_columns.Text(1));
  EXPECT_FALSE(on_sqlite.empty());
  EXPECT_EQ(on_postgres, on_sqlite);

  auto version = sqlite_->Prepare("PRAGMA user_version");
  ASSERT_TRUE(version.Step());
  EXPECT_EQ(postgres::SchemaVersion(), version.Int(0));

  for (const std::string sql :
       {"SELECT slug || ':' || amount_cents || ':' || value || ':' || active FROM game_items",
        "SELECT slug || ':' || title || ':' || active FROM collections", "SELECT key FROM settings"})
    EXPECT_EQ(Rows(db, sql), Rows(*sqlite_, sql)) << sql;
  // Each database has a token secret of its own.
  const std::string secret = "SELECT value FROM settings WHERE key = 'token_secret'";
  ASSERT_EQ(Rows(db, secret).size(), 1u);
  EXPECT_EQ(Rows(db, secret).begin()->size(), 64u);
  EXPECT_NE(Rows(db, secret), Rows(*sqlite_, secret));
}

TEST_F(PostgresSchemaTest, IsMadeOnceAndKeptAfterwards) {
  postgres::Connection first(server_.Url());
  postgres::EnsureSchema(first);
  const std::string secret = "SELECT value FROM settings WHERE key = 'token_secret'";
  const auto before = Rows(first, secret);
  postgres::Connection second(server_.Url());
  postgres::EnsureSchema(second);  // another node starting later
  EXPECT_EQ(Rows(second, secret), before);
  EXPECT_EQ(Rows(second, "SELECT CAST(COUNT(*) AS TEXT) FROM game_items"), std::set<std::string>{"5"});
}

TEST_F(PostgresSchemaTest, RefusesAnotherProgramsDatabaseAndAnotherVersion) {
  {
    postgres::Connection db(server_.CreateDatabase("foreign_one"));
    db.ExecuteScript("CREATE TABLE invoices (id BIGINT)");
    EXPECT_THROW(postgres::EnsureSchema(db), StorageError);
    EXPECT_EQ(Rows(db, "SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"),
              std::set<std::string>{"invoices"});
  }
  postgres::Connection db(server_.Url());
  postgres::EnsureSchema(db);
  db.ExecuteScript("UPDATE schema_version SET version = version + 1");
  try {
    postgres::EnsureSchema(db);
    ADD_FAILURE() << "a newer schema was accepted";
  } catch (const StorageError& error) {
    EXPECT_NE(std::string(error.what()).find("schema version"), std::string::npos) << error.what();
  }
}

}  // namespace
