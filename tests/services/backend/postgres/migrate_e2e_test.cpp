// `switchback-backend migrate` against real processes: a database file filled by a running backend
// through its HTTP API (signed joins, purchases with and without a request key, a skin, a room
// ticket) is copied into a PostgreSQL server of the test's own, and every table holds the same rows
// there; a target that is not empty, a file whose balances disagree with its ledger and bad values
// of --from and --to are refused with clear messages that never show the password.
#include "../backend_client.h"
#include "services/backend/storage/postgres/postgres_connection.h"
#include "services/backend/storage/sqlite.h"
#include "support/backend_process.h"
#include "support/loopback_port.h"
#include "support/postgres_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using backend_e2e::BackendClient;
namespace postgres = backend::storage::postgres;

constexpr const char* kPassword = "s3cr3t-Pa55";

// Every table of the file, each as its rows in key order, every value as its text (NULL as a mark).
using Rows = std::vector<std::vector<std::string>>;

std::vector<std::string> FileTables(backend::storage::Database& db) {
  std::vector<std::string> tables;
  auto statement = db.Prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "ORDER BY name");
  while (statement.Step())
    tables.push_back(statement.Text(0));
  return tables;
}

// The file's own column names and key for the table (not the migration's list: the test must see a
// column that list would have missed).
struct Shape {
  std::string columns;
  std::string key;
};

Shape FileShape(backend::storage::Database& db, const std::string& table) {
  Shape shape;
  std::map<std::int64_t, std::string> key_parts;
  auto statement = db.Prepare("SELECT name, pk FROM pragma_table_info(?) ORDER BY cid");
  statement.Bind(1, table);
  while (statement.Step()) {
    shape.columns += (shape.columns.empty() ? "" : ", ") + statement.Text(0);
    if (statement.Int(1) > 0) key_parts[statement.Int(1)] = statement.Text(0);
  }
  for (const auto& [order, name] : key_parts)
    shape.key += (shape.key.empty() ? "" : ", ") + name;
  return shape;
}

template <class Db>
Rows ReadRows(Db& db, const std::string& table, const Shape& shape) {
  const std::size_t width =
      static_cast<std::size_t>(std::count(shape.columns.begin(), shape.columns.end(), ',')) + 1;
  auto statement = db.Prepare("SELECT " + shape.columns + " FROM " + table + " ORDER BY " + shape.key);
  Rows rows;
  while (statement.Step()) {
    std::vector<std::string> row;
    for (std::size_t column = 0; column < width; ++column) {
      const int index = static_cast<int>(column);
      row.push_back(statement.IsNull(index) ? std::string("<null>") : statement.Blob(index));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::int64_t Number(postgres::Connection& db, const std::string& sql) {
  auto statement = db.Prepare(sql);
  if (!statement.Step()) throw std::runtime_error("no row for " + sql);
  return statement.Int(0);
}

std::int64_t TableCount(const std::string& url) {
  postgres::Connection db(url);
  return Number(db, "SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema()");
}

std::string WithPassword(const std::string& url) {
  const std::size_t at = url.find('@');
  return url.substr(0, at) + ":" + kPassword + url.substr(at);
}

test_support::CommandResult Migrate(const std::string& from, const std::string& to) {
  return test_support::RunBackend({"migrate", "--from", from, "--to", to});
}

class MigrateTest : public ::testing::Test {
 protected:
  // A backend on a file of the test's folder, filled through its API, then stopped.
  void FillFile() {
    test_support::BackendOptions options;
    options.db_file = file_;
    test_support::BackendProcess backend(options);
    backend.SetGameVersion(backend_e2e::kGame, "1.0");
    BackendClient client(backend);
    for (int number = 0; number < 3; ++number) {
      const std::int64_t player = backend.AddUser("migrating" + std::to_string(number) + "@example.com");
      players_.push_back(player);
      backend.AddCoins(player, "100");
      const std::string token = backend.Token(player);
      for (const char* body : {R"({"coin":-7.5,"config":{"Collection":{}}})", R"({"coin":3,"config":{}})",
                               R"({"coin":-500,"config":{}})"}) {
        const auto answer = client.Join(token, body);
        ASSERT_TRUE(answer.status == 200 || answer.status == 422) << answer.text;
      }
      ASSERT_EQ(client.Get("/game_item/buy/2", "key-" + std::to_string(number), token).status, 200);
      ASSERT_EQ(client.Get("/game_item/buy/3", token).status, 200);
      backend.AddNft(player, number == 0 ? "#cc3333" : "#3333cc");
      backend.RoomTicket(token);
    }
    ASSERT_EQ(backend.Stop(), 0) << backend.ServiceLog();
  }

  test_support::PostgresProcess server_;
  test_support::TempFolder folder_;
  std::filesystem::path file_ = folder_.Path() / "backend.sqlite3";
  std::vector<std::int64_t> players_;
};

TEST_F(MigrateTest, EveryRowOfAFilledFileArrivesAndTheCountersGoOnPastIt) {
  ASSERT_NO_FATAL_FAILURE(FillFile());
  // SQLite never hands out an id twice, not even the id of a row since deleted: nor must the copy.
  std::int64_t last_purchase = 0;
  {
    backend::storage::SqliteDatabase file(file_);
    auto largest = file.Prepare("SELECT MAX(id) FROM purchases");
    ASSERT_TRUE(largest.Step());
    last_purchase = largest.Int(0);
    file.Prepare("DELETE FROM purchases WHERE id = ?").Bind(1, last_purchase).Run();
  }
  const auto result = Migrate(file_.string(), server_.Url());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  ASSERT_EQ(result.Lines().size(), 1u) << result.out;
  EXPECT_NE(result.out.find("(3 players, 15 ledger entries; every balance matches its ledger)"),
            std::string::npos)
      << result.out;

  backend::storage::SqliteDatabase file(file_);
  postgres::Connection target(server_.Url());
  std::set<std::string> copied;
  for (const auto& table : FileTables(file)) {
    const Shape shape = FileShape(file, table);
    const Rows in_file = ReadRows(file, table, shape);
    EXPECT_EQ(ReadRows(target, table, shape), in_file) << table;
    copied.insert(table);
  }
  // The tables the API filled are among them, with rows.
  for (const char* filled : {"users", "ledger", "signed_joins", "keyed_purchases", "purchases", "nfts",
                             "room_tickets", "user_games", "settings", "games"}) {
    ASSERT_TRUE(copied.count(filled)) << filled;
    EXPECT_GT(Number(target, std::string("SELECT COUNT(*) FROM ") + filled), 0) << filled;
  }
  // Each balance: 100 credited, -7.5 and +3 joined, the -500 join refused, two items bought (15 + 15).
  for (const std::int64_t player : players_) {
    EXPECT_EQ(Number(target, "SELECT balance_cents FROM users WHERE id = " + std::to_string(player)), 6550);
    EXPECT_EQ(
        Number(target, "SELECT SUM(amount_cents) FROM ledger WHERE user_id = " + std::to_string(player)),
        6550);
  }
  // New rows take ids past the copied ones, and past the deleted purchase's.
  EXPECT_EQ(Number(target, "SELECT nextval(pg_get_serial_sequence('purchases', 'id'))"), last_purchase + 1);
  for (const char* table : {"users", "ledger", "nfts", "games"}) {
    const std::int64_t largest = Number(target, std::string("SELECT MAX(id) FROM ") + table);
    EXPECT_EQ(Number(target, std::string("SELECT nextval(pg_get_serial_sequence('") + table + "', 'id'))"),
              largest + 1)
        << table;
  }
}

TEST_F(MigrateTest, ATargetThatIsNotEmptyIsRefusedAndKeptAsItWas) {
  ASSERT_NO_FATAL_FAILURE(FillFile());
  const std::string once = server_.CreateDatabase("migrated_once");
  ASSERT_EQ(Migrate(file_.string(), once).exit_code, 0);
  const std::string foreign = server_.CreateDatabase("other_program");
  {
    postgres::Connection db(foreign);
    db.ExecuteScript(
        "CREATE TABLE notes (id BIGINT PRIMARY KEY, text TEXT); INSERT INTO notes VALUES (1, 'x')");
  }
  for (const std::string& target : {once, foreign}) {
    const std::int64_t tables_before = TableCount(target);
    const auto result = Migrate(file_.string(), target);
    EXPECT_EQ(result.exit_code, 3) << target << ": " << result.err;
    EXPECT_NE(result.err.find("the target database is not empty"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(TableCount(target), tables_before) << target;
  }
  postgres::Connection db(once);
  EXPECT_EQ(Number(db, "SELECT COUNT(*) FROM users"), 3);  // not copied twice
  postgres::Connection notes(foreign);
  EXPECT_EQ(Number(notes, "SELECT COUNT(*) FROM notes"), 1);
}

TEST_F(MigrateTest, AFileWhoseBalanceDisagreesWithItsLedgerIsNotCarriedOver) {
  ASSERT_NO_FATAL_FAILURE(FillFile());
  {
    backend::storage::SqliteDatabase file(file_);
    file.Prepare("UPDATE users SET balance_cents = balance_cents + 1 WHERE id = ?")
        .Bind(1, players_[1])
        .Run();
  }
  const auto result = Migrate(file_.string(), server_.Url());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("1 balances differ from their ledger (the first: player " +
                            std::to_string(players_[1]) + ")"),
            std::string::npos)
      << result.err;
  // Nothing is left behind, so the run can be repeated once the file is mended.
  EXPECT_EQ(TableCount(server_.Url()), 0);
}

TEST_F(MigrateTest, BadValuesAreRefusedWithoutShowingThePassword) {
  ASSERT_NO_FATAL_FAILURE(FillFile());
  const std::string good = WithPassword(server_.Url());
  const std::string port = std::to_string(server_.Port());
  const std::string closed = std::to_string(test_support::FreeLoopbackPort());
  struct Case {
    std::string from;
    std::string to;
    int exit_code;
    std::string says;
  };
  const std::vector<Case> cases = {
      {file_.string(), good + "?sslmode=nonsense", 1, "cannot connect to the database"},
      {file_.string(),
       "postgresql://user:" + std::string(kPassword) + "@127.0.0.1:" + port + "/x?no_such_option=1", 2,
       "--to is not a valid postgresql:// URI"},
      {file_.string(), "postgresql://user:" + std::string(kPassword) + "@127.0.0.1:" + closed + "/switchback",
       1, "postgresql://user:***@127.0.0.1:" + closed + "/switchback: cannot connect to the database"},
      {file_.string(), good.substr(0, good.rfind('/')) + "/missing", 1, "\"missing\" does not exist"},
      {file_.string(), (folder_.Path() / "copy.sqlite3").string(), 2, "--to must be a postgresql:// URI"},
      {good, good, 2, "--from must be an SQLite database file"},
      {(folder_.Path() / "absent.sqlite3").string(), good, 1, "no database file"},
  };
  for (const auto& item : cases) {
    const auto result = Migrate(item.from, item.to);
    EXPECT_EQ(result.exit_code, item.exit_code) << item.to << ": " << result.err;
    EXPECT_NE(result.err.find(item.says), std::string::npos) << item.to << ": " << result.err;
    EXPECT_EQ(result.err.find(kPassword), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find(kPassword), std::string::npos) << result.out;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "absent.sqlite3"));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "copy.sqlite3"));
  EXPECT_EQ(TableCount(server_.Url()), 0);
}

}  // namespace
