// The backend's database on a PostgreSQL server: the stores' surface (database.h) over one libpq
// connection. Writes run at READ COMMITTED and take the player's row lock (LockPlayer) before they
// read what they check; read snapshots are REPEATABLE READ READ ONLY, so a handler's reads agree with
// each other as they do on SQLite. A lost server is UnavailableError; the connection opens itself
// again on its next use outside a transaction.
#pragma once

#include "services/backend/storage/database.h"
#include "services/backend/storage/postgres/postgres_connection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace backend::storage {

class PostgresDatabase final : public Database {
 public:
  // Connects; UnavailableError when the server cannot be reached, StorageError when it refuses.
  explicit PostgresDatabase(const std::string& uri);

  Statement Prepare(std::string_view sql) override;
  void ExecuteScript(const std::string& sql) override { connection_.ExecuteScript(sql); }
  bool InAutocommit() const override { return !connection_.InTransaction(); }
  void BeginRead() override;
  void CommitRead() override { connection_.Commit(); }
  void BeginWrite() override { connection_.Begin(); }
  void CommitWrite() override { connection_.Commit(); }
  void RollbackWrite() noexcept override { connection_.Rollback(); }
  bool IsReadOnly() const override { return false; }
  void LockPlayer(std::int64_t user_id) override;

  // The server's synchronous_commit; the service refuses to acknowledge writes with it off.
  std::string SynchronousCommit();
  postgres::Connection& Connection() { return connection_; }

 private:
  postgres::Connection connection_;
};

}  // namespace backend::storage
