/*
 * Carries the stores' database calls over to one PostgreSQL connection. Prepare wraps a server
 * statement in a cursor, and the generic Statement owns that cursor and drives it through virtual
 * calls. Reads, writes, row locks and scripts all share the connection, so a statement runs inside
 * whichever transaction is open on it.
 */
#include "services/backend/storage/postgres/postgres_database.h"

#include <memory>
#include <utility>

namespace backend::storage {
namespace {

class PostgresCursor final : public StatementCursor {
 public:
  explicit PostgresCursor(postgres::Statement statement) : statement_(std::move(statement)) {}
  void Bind(int index, std::int64_t value) override { statement_.Bind(index, value); }
  void Bind(int index, double value) override { statement_.Bind(index, value); }
  void Bind(int index, std::string_view text) override { statement_.Bind(index, text); }
  void BindBlob(int index, std::string_view bytes) override { statement_.BindBlob(index, bytes); }
  void BindNull(int index) override { statement_.BindNull(index); }
  bool Step() override { return statement_.Step(); }
  void Run() override { statement_.Run(); }
  std::int64_t Int(int column) const override { return statement_.Int(column); }
  double Real(int column) const override { return statement_.Real(column); }
  std::string Text(int column) const override { return statement_.Text(column); }
  std::string Blob(int column) const override { return statement_.Blob(column); }
  bool IsNull(int column) const override { return statement_.IsNull(column); }

 private:
  postgres::Statement statement_;
};

}  // namespace

PostgresDatabase::PostgresDatabase(const std::string& uri) : connection_(uri) {}

Statement PostgresDatabase::Prepare(std::string_view sql) {
  return Statement(std::make_unique<PostgresCursor>(connection_.Prepare(sql)));
}

void PostgresDatabase::BeginRead() {
  // PostgreSQL takes a REPEATABLE READ snapshot at the first query, not at BEGIN, and READ ONLY
  // makes the server refuse writes to tables.
  connection_.Begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
}

void PostgresDatabase::LockPlayer(std::int64_t user_id) {
  // The row lock lasts until the transaction ends, so call this after BeginWrite and before
  // reading what the write depends on. An unknown id locks nothing.
  Prepare("SELECT 1 FROM users WHERE id = ? FOR UPDATE").Bind(1, user_id).Run();
}

std::string PostgresDatabase::SynchronousCommit() {
  auto statement = Prepare("SELECT current_setting('synchronous_commit')");
  return statement.Step() ? statement.Text(0) : std::string();
}

}  // namespace backend::storage
