// A thin RAII layer over SQLite: one connection, prepared statements with bound parameters only,
// and scoped transactions. Every failure throws StorageError with SQLite's message. A connection is
// used by one thread at a time.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace backend::storage {

class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another connection (another process, an admin command) held the lock longer than the short wait
// the service allows; the caller may try again shortly.
class BusyError : public StorageError {
 public:
  using StorageError::StorageError;
};

// The database cannot be reached (its server stopped, the network between them cut); the caller
// answers "try again later" and the connection is opened again on its next use.
class UnavailableError : public StorageError {
 public:
  using StorageError::StorageError;
};

class Database;

// Prepared statements by their SQL text, looked up without building a string.
struct SqlHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
};
using StatementCache = std::unordered_multimap<std::string, sqlite3_stmt*, SqlHash, std::equal_to<>>;

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  // A statement from the connection's cache (its entry travels with it, so taking it out and
  // handing it back allocates nothing): reset and handed back on destruction.
  Statement(sqlite3* db, StatementCache::node_type entry, Database* cache);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQLite.
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& BindNull(int index);
  template <class T>
  Statement& Bind(int index, const std::optional<T>& value) {
    return value ? Bind(index, *value) : BindNull(index);
  }

  // Advances to the next row; false once the statement is done.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  std::string Blob(int column) const;
  bool IsNull(int column) const;

 private:
  void Check(int code) const;
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  Database* cache_ = nullptr;
  StatementCache::node_type entry_;
};

// The id that an `INSERT ... RETURNING id` gave, once the insert has run to its end. The stores ask
// the insert for its id instead of the connection for its last one, which means the same on every
// database.
std::int64_t InsertedId(Statement& insert);

struct DatabaseOptions {
  // How long a statement waits for another connection's lock before it fails with BusyError.
  std::chrono::milliseconds busy_timeout{5'000};
  // FULL: a commit is on the disk before it returns (the service's writer); NORMAL is enough for
  // connections that only read.
  bool synchronous_full = true;
};

class Database {
 public:
  // Opens (creating if needed) the file; waits on a busy database so that admin commands and the
  // running service can share one file. A new file is created readable by its owner only.
  explicit Database(const std::filesystem::path& file, DatabaseOptions options = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Prepared statements are kept per connection and reused, so a request pays for parsing SQL once.
  Statement Prepare(std::string_view sql);
  // Runs one or more statements without parameters (schema text only).
  void ExecuteScript(const std::string& sql);
  std::int64_t LastInsertId() const;
  // False inside a transaction.
  bool InAutocommit() const;
  // Calls after_commit(frames in the journal) after every commit of this connection, in place of
  // SQLite's own checkpoint after a commit (the caller checkpoints elsewhere); nullptr restores it.
  void OnCommit(std::function<void(int)> after_commit);
  // Copies what the journal holds into the database file as far as no reader still needs it,
  // without waiting for any other connection; gives the frames left uncopied.
  int CheckpointPassive();
  // A read transaction's start and end (ReadSnapshot), without parsing SQL each time.
  void BeginRead();
  void CommitRead();
  bool IsReadOnly() const;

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

// One read transaction around a handler's reads, so they see one snapshot and take the journal's
// shared lock once. Does nothing inside a transaction already.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Database& db);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  Database& db_;
  bool open_ = false;
};

// Turns off SQLite's global memory statistics, whose mutex every allocation of every connection
// takes; call before the first connection opens.
void DisableMemoryStatistics();

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless Commit() ran. Immediate so that a
// booking reads and writes the balance under the same write lock. Inside a transaction already (the
// service's group commit) it is a savepoint of that transaction instead.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
  bool nested_ = false;
  bool done_ = false;
};

}  // namespace backend::storage
