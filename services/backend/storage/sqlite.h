// The embedded store: one SQLite file, one connection per SqliteDatabase, prepared statements cached
// per connection, and SQLite's own file lock for writers (BEGIN IMMEDIATE), which already keeps
// every other writer out while a booking reads and writes a balance.
#pragma once

#include "services/backend/storage/database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace backend::storage {

struct DatabaseOptions {
  // How long a statement waits for another connection's lock before it fails with BusyError.
  std::chrono::milliseconds busy_timeout{5'000};
  // FULL: a commit is on the disk before it returns (the service's writer); NORMAL is enough for
  // connections that only read.
  bool synchronous_full = true;
};

class SqliteDatabase final : public Database {
 public:
  // Opens (creating if needed) the file; waits on a busy database so that admin commands and the
  // running service can share one file. A new file is created readable by its owner only.
  explicit SqliteDatabase(const std::filesystem::path& file, DatabaseOptions options = {});
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  Statement Prepare(std::string_view sql) override;
  void ExecuteScript(const std::string& sql) override;
  bool InAutocommit() const override;
  void BeginRead() override;
  void CommitRead() override;
  // Immediate, so that a booking reads and writes the balance under the same write lock.
  void BeginWrite() override { ExecuteScript("BEGIN IMMEDIATE"); }
  void CommitWrite() override { ExecuteScript("COMMIT"); }
  void RollbackWrite() noexcept override;
  bool IsReadOnly() const override;
  // BEGIN IMMEDIATE holds the whole file's write lock already.
  void LockPlayer(std::int64_t) override {}

  std::int64_t LastInsertId() const;
  // Calls after_commit(frames in the journal) after every commit of this connection, in place of
  // SQLite's own checkpoint after a commit (the caller checkpoints elsewhere); nullptr restores it.
  void OnCommit(std::function<void(int)> after_commit);
  // Copies what the journal holds into the database file as far as no reader still needs it,
  // without waiting for any other connection; gives the frames left uncopied.
  int CheckpointPassive();

 private:
  friend class Statement;
  void Return(StatementCache::node_type entry);

  sqlite3* db_ = nullptr;
  std::function<void(int)> after_commit_;
  StatementCache idle_statements_;
  // BEGIN and COMMIT of read snapshots, prepared once.
  sqlite3_stmt* begin_read_ = nullptr;
  sqlite3_stmt* commit_read_ = nullptr;
};

// Turns off SQLite's global memory statistics, whose mutex every allocation of every connection
// takes; call before the first connection opens.
void DisableMemoryStatistics();

}  // namespace backend::storage
