// The backend's database, whichever one stands behind it: an SQLite file (sqlite.h) or a PostgreSQL
// server (postgres/postgres_database.h). Stores speak only this surface: statements prepared from
// SQL text with bound parameters (never values pasted into SQL), scoped transactions and read
// snapshots, and the lock on one player's row that every write checking a player's invariants takes
// first. Every failure throws StorageError. A connection is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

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

// The database ended the transaction to break a lock cycle or a serialization conflict with another
// one; nothing of it was kept and running the same work again is safe.
class ConflictError : public StorageError {
 public:
  using StorageError::StorageError;
};

class SqliteDatabase;

// Prepared statements by their SQL text, looked up without building a string.
struct SqlHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view sql) const { return std::hash<std::string_view>{}(sql); }
};
using StatementCache = std::unordered_multimap<std::string, sqlite3_stmt*, SqlHash, std::equal_to<>>;

// A statement of a database other than SQLite, behind Statement.
class StatementCursor {
 public:
  virtual ~StatementCursor() = default;
  virtual void Bind(int index, std::int64_t value) = 0;
  virtual void Bind(int index, double value) = 0;
  virtual void Bind(int index, std::string_view text) = 0;
  virtual void BindBlob(int index, std::string_view bytes) = 0;
  virtual void BindNull(int index) = 0;
  virtual bool Step() = 0;
  virtual void Run() = 0;
  virtual std::int64_t Int(int column) const = 0;
  virtual double Real(int column) const = 0;
  virtual std::string Text(int column) const = 0;
  virtual std::string Blob(int column) const = 0;
  virtual bool IsNull(int column) const = 0;
};

// One prepared statement. SQLite's statements are handled here directly, without a virtual call, so
// the embedded store's hot path stays as it was; other databases' statements are a cursor.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  // A statement from the connection's cache (its entry travels with it, so taking it out and
  // handing it back allocates nothing): reset and handed back on destruction.
  Statement(sqlite3* db, StatementCache::node_type entry, SqliteDatabase* cache);
  explicit Statement(std::unique_ptr<StatementCursor> cursor);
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
    if (value) return Bind(index, *value);
    // A typed NULL: a server that prepares with parameter types learns this one's from it.
    Bind(index, T{});
    return BindNull(index);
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
  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  SqliteDatabase* cache_ = nullptr;
  StatementCache::node_type entry_;
  std::unique_ptr<StatementCursor> cursor_;
};

// The id that an `INSERT ... RETURNING id` gave, once the insert has run to its end. The stores ask
// the insert for its id instead of the connection for its last one, which means the same on every
// database.
std::int64_t InsertedId(Statement& insert);

class Database {
 public:
  virtual ~Database() = default;

  // Prepared statements are kept per connection and reused, so a request pays for parsing SQL once.
  virtual Statement Prepare(std::string_view sql) = 0;
  // Runs one or more statements without parameters (schema text and savepoints only).
  virtual void ExecuteScript(const std::string& sql) = 0;
  // False inside a transaction.
  virtual bool InAutocommit() const = 0;
  // A read transaction's start and end (ReadSnapshot): every read in between sees one snapshot.
  virtual void BeginRead() = 0;
  virtual void CommitRead() = 0;
  // A write transaction (Transaction): BeginWrite holds what a booking needs to read and write a
  // balance without another writer in between (see LockPlayer).
  virtual void BeginWrite() = 0;
  virtual void CommitWrite() = 0;
  virtual void RollbackWrite() noexcept = 0;
  virtual bool IsReadOnly() const = 0;
  // Inside a write transaction: holds the player's account row until the transaction ends, so that
  // two writers checking the same player's balance, booked total, purchase keys or refresh tokens
  // take turns. Every write that checks such an invariant calls it before its first read; a write
  // touching two players locks them in id order. Nothing to do where the transaction itself already
  // excludes every other writer.
  virtual void LockPlayer(std::int64_t user_id) = 0;
};

// One read transaction around a handler's reads, so they see one snapshot. Does nothing inside a
// transaction already.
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

// A write transaction on construction, rolled back on destruction unless Commit() ran. Inside a
// transaction already (the service's group commit) it is a savepoint of that transaction instead.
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
