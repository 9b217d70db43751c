#include "services/backend/storage/migrate/migrate_to_postgres.h"

#include "services/backend/storage/migrate/copied_tables.h"
#include "services/backend/storage/postgres/postgres_schema.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace backend::storage::migrate {
namespace {

// The advisory lock under which the PostgreSQL schema is created (postgres_schema.cpp). Holding it
// for the whole migration makes a node that starts meanwhile wait, then find the finished copy,
// instead of creating a schema of its own in between.
constexpr const char* kTakeSchemaLock = "SELECT pg_advisory_lock(7305521846)";
constexpr const char* kReleaseSchemaLock = "SELECT pg_advisory_unlock(7305521846)";

// Rows per INSERT: few round trips, and well below the server's limit of parameters per statement.
constexpr std::size_t kRowsPerInsert = 200;

class SchemaLock {
 public:
  explicit SchemaLock(postgres::Connection& db) : db_(db) { db_.ExecuteScript(kTakeSchemaLock); }
  ~SchemaLock() {
    try {
      if (db_.Connected()) db_.ExecuteScript(kReleaseSchemaLock);
    } catch (const StorageError&) {
      // A session that is gone has released it already.
    }
  }
  SchemaLock(const SchemaLock&) = delete;
  SchemaLock& operator=(const SchemaLock&) = delete;

 private:
  postgres::Connection& db_;
};

std::int64_t Count(Database& db, const std::string& sql) {
  auto statement = db.Prepare(sql);
  return statement.Step() ? statement.Int(0) : 0;
}

std::int64_t Count(postgres::Connection& db, const std::string& sql) {
  auto statement = db.Prepare(sql);
  return statement.Step() ? statement.Int(0) : 0;
}

std::set<std::string> ListedColumns(const CopiedTable& table) {
  std::set<std::string> names;
  for (const auto& column : table.columns)
    names.insert(column.name);
  return names;
}

std::string Describe(const std::set<std::string>& names) {
  std::string text;
  for (const auto& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Refuses a file with anything this build would leave behind: a table or a column not copied.
void CheckSourceShape(Database& source) {
  std::set<std::string> known;
  for (const auto& table : CopiedTables())
    known.insert(table.name);
  auto tables = source.Prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  while (tables.Step()) {
    if (!known.count(tables.Text(0)))
      throw StorageError("the file has a table this build does not copy: " + tables.Text(0));
  }
  for (const auto& table : CopiedTables()) {
    std::set<std::string> found;
    auto columns = source.Prepare(std::string("SELECT name FROM pragma_table_info('") + table.name + "')");
    while (columns.Step())
      found.insert(columns.Text(0));
    if (found != ListedColumns(table)) {
      throw StorageError(std::string("the file's table ") + table.name + " has the columns " +
                         Describe(found) + ", this build copies " + Describe(ListedColumns(table)));
    }
  }
}

void CheckTargetShape(postgres::Connection& target) {
  for (const auto& table : CopiedTables()) {
    std::set<std::string> found;
    auto columns = target.Prepare(
        "SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() AND "
        "table_name = ?");
    columns.Bind(1, std::string_view(table.name));
    while (columns.Step())
      found.insert(columns.Text(0));
    if (found != ListedColumns(table)) {
      throw StorageError(std::string("the new schema's table ") + table.name + " has the columns " +
                         Describe(found) + ", this build copies " + Describe(ListedColumns(table)));
    }
  }
}

std::int64_t TargetTables(postgres::Connection& target) {
  return Count(target, "SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema()");
}

struct Cell {
  bool null = false;
  std::int64_t integer = 0;
  std::string bytes;
};

std::string InsertSql(const CopiedTable& table, std::size_t rows) {
  std::string row = "(";
  for (std::size_t column = 0; column < table.columns.size(); ++column)
    row += column == 0 ? "?" : ", ?";
  row += ")";
  std::string sql = std::string("INSERT INTO ") + table.name + " (" + ColumnList(table) + ") VALUES ";
  for (std::size_t at = 0; at < rows; ++at)
    sql += (at == 0 ? "" : ", ") + row;
  return sql;
}

void Insert(postgres::Connection& target, const CopiedTable& table, const std::vector<Cell>& cells) {
  const std::size_t width = table.columns.size();
  auto insert = target.Prepare(InsertSql(table, cells.size() / width));
  for (std::size_t at = 0; at < cells.size(); ++at) {
    const Cell& cell = cells[at];
    const int parameter = static_cast<int>(at) + 1;
    // A NULL keeps its column's type, so every batch of a table shares one prepared statement.
    switch (table.columns[at % width].kind) {
      case ColumnKind::Integer:
        insert.Bind(parameter, cell.integer);
        break;
      case ColumnKind::Text:
        insert.Bind(parameter, std::string_view(cell.bytes));
        break;
      case ColumnKind::Bytes:
        insert.BindBlob(parameter, cell.bytes);
        break;
    }
    if (cell.null) insert.BindNull(parameter);
  }
  insert.Run();
}

// Copies the table's rows in key order; how many.
std::int64_t CopyTable(Database& source, postgres::Connection& target, const CopiedTable& table) {
  auto select =
      source.Prepare("SELECT " + ColumnList(table) + " FROM " + table.name + " ORDER BY " + table.order_by);
  const std::size_t width = table.columns.size();
  std::vector<Cell> cells;
  cells.reserve(width * kRowsPerInsert);
  std::int64_t rows = 0;
  while (select.Step()) {
    for (std::size_t column = 0; column < width; ++column) {
      const int index = static_cast<int>(column);
      Cell cell;
      cell.null = select.IsNull(index);
      if (cell.null && !table.columns[column].nullable) {
        throw StorageError(std::string("the file holds a NULL in ") + table.name + "." +
                           table.columns[column].name);
      }
      if (!cell.null) {
        switch (table.columns[column].kind) {
          case ColumnKind::Integer:
            cell.integer = select.Int(index);
            break;
          case ColumnKind::Text:
            cell.bytes = select.Text(index);
            break;
          case ColumnKind::Bytes:
            cell.bytes = select.Blob(index);
            break;
        }
      }
      cells.push_back(std::move(cell));
    }
    ++rows;
    if (cells.size() == width * kRowsPerInsert) {
      Insert(target, table, cells);
      cells.clear();
    }
  }
  if (!cells.empty()) Insert(target, table, cells);
  return rows;
}

// The largest id SQLite ever handed out for the table: AUTOINCREMENT never gives an id twice, even
// after the row with the largest one was deleted, and neither must the copy.
std::int64_t LargestIdUsed(Database& source, const CopiedTable& table) {
  std::int64_t largest =
      Count(source, std::string("SELECT COALESCE(MAX(") + table.identity + "), 0) FROM " + table.name);
  if (Count(source, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'") >
      0) {
    auto sequence = source.Prepare("SELECT seq FROM sqlite_sequence WHERE name = ?");
    sequence.Bind(1, std::string_view(table.name));
    if (sequence.Step()) largest = std::max(largest, sequence.Int(0));
  }
  return largest;
}

void SetIdentityPast(postgres::Connection& target, const CopiedTable& table, std::int64_t largest) {
  auto name = target.Prepare("SELECT pg_get_serial_sequence(?, ?)");
  name.Bind(1, std::string_view(table.name)).Bind(2, std::string_view(table.identity));
  if (!name.Step() || name.IsNull(0))
    throw StorageError(std::string("the new schema has no identity counter for ") + table.name);
  const std::string sequence = name.Text(0);
  if (largest > 0) {
    target.Prepare("SELECT setval(CAST(? AS regclass), ?)").Bind(1, sequence).Bind(2, largest).Step();
  } else {
    target.Prepare("SELECT setval(CAST(? AS regclass), 1, false)").Bind(1, sequence).Step();
  }
}

void VerifyCopy(Database& source, postgres::Connection& target,
                const std::map<std::string, std::int64_t>& copied) {
  for (const auto& table : CopiedTables()) {
    const std::string count = std::string("SELECT COUNT(*) FROM ") + table.name;
    const std::int64_t in_file = Count(source, count);
    const std::int64_t in_target = Count(target, count);
    if (in_file != in_target || copied.at(table.name) != in_target) {
      throw StorageError(std::string("check failed: ") + table.name + " has " + std::to_string(in_file) +
                         " rows in the file and " + std::to_string(in_target) + " in the target");
    }
  }
  // The ledger is the record: a balance that is not the sum of its player's bookings is refused, in
  // the file as much as in the copy, rather than carried into the new database.
  auto balances = target.Prepare(
      "SELECT COUNT(*), MIN(users.id) FROM users LEFT JOIN "
      "(SELECT user_id, SUM(amount_cents) AS total FROM ledger GROUP BY user_id) AS booked "
      "ON booked.user_id = users.id WHERE users.balance_cents <> COALESCE(booked.total, 0)");
  if (balances.Step() && balances.Int(0) > 0) {
    throw StorageError("check failed: " + std::to_string(balances.Int(0)) +
                       " balances differ from their ledger (the first: player " +
                       std::to_string(balances.Int(1)) + ")");
  }
  auto totals = target.Prepare(
      "SELECT COUNT(*), MIN(user_games.user_id) FROM user_games LEFT JOIN "
      "(SELECT user_id, game_id, SUM(amount_cents) AS total FROM ledger WHERE game_id IS NOT NULL "
      "GROUP BY user_id, game_id) AS booked "
      "ON booked.user_id = user_games.user_id AND booked.game_id = user_games.game_id "
      "WHERE user_games.booked_cents <> COALESCE(booked.total, 0)");
  if (totals.Step() && totals.Int(0) > 0) {
    throw StorageError("check failed: " + std::to_string(totals.Int(0)) +
                       " game totals differ from their ledger (the first: player " +
                       std::to_string(totals.Int(1)) + ")");
  }
}

MigrationSummary CopyAndVerify(Database& source, postgres::Connection& target) {
  ReadSnapshot snapshot(source);  // one consistent view of the file, whatever else writes to it
  postgres::Transaction transaction(target);
  // The new schema's starting rows (its own token secret, the stock catalogue) give way to the file's.
  target.ExecuteScript("DELETE FROM settings; DELETE FROM game_items; DELETE FROM collections");
  MigrationSummary summary;
  std::map<std::string, std::int64_t> copied;
  for (const auto& table : CopiedTables()) {
    copied[table.name] = CopyTable(source, target, table);
    summary.rows += copied[table.name];
    ++summary.tables;
    if (table.identity != nullptr) SetIdentityPast(target, table, LargestIdUsed(source, table));
  }
  VerifyCopy(source, target, copied);
  summary.players = copied.at("users");
  summary.ledger_entries = copied.at("ledger");
  transaction.Commit();
  return summary;
}

// Removes the schema the migration created, so that a failed run leaves the target empty and can be
// run again. False when the target could not be reached to do it.
bool DropCreatedSchema(postgres::Connection& target) noexcept {
  try {
    std::string drop = "DROP TABLE IF EXISTS schema_version";
    for (const auto& table : CopiedTables())
      drop += std::string(", ") + table.name;
    postgres::Transaction transaction(target);
    target.ExecuteScript(drop + " CASCADE");
    transaction.Commit();
    return true;
  } catch (const StorageError&) {
    return false;
  }
}

}  // namespace

MigrationSummary MigrateToPostgres(Database& source, postgres::Connection& target) {
  CheckSourceShape(source);
  SchemaLock lock(target);
  if (const std::int64_t tables = TargetTables(target); tables > 0) {
    throw TargetNotEmpty("the target database is not empty (it has " + std::to_string(tables) +
                         " tables); migrate copies into an empty database only, and wrote nothing");
  }
  postgres::EnsureSchema(target);
  try {
    CheckTargetShape(target);
    return CopyAndVerify(source, target);
  } catch (const StorageError& failure) {
    if (DropCreatedSchema(target)) throw;
    throw StorageError(std::string(failure.what()) +
                       "; the target keeps an empty schema that could not be removed: drop its tables "
                       "before running migrate again");
  }
}

}  // namespace backend::storage::migrate
