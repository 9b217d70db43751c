// One connection to a PostgreSQL database over libpq, with the same surface as the SQLite layer
// (sqlite.h): statements prepared once per connection and bound with parameters only (never text
// pasted into SQL), SQLite's `?` / `?N` parameters accepted (see placeholders.h), and failures
// thrown as StorageError. A lost server is UnavailableError, and the connection opens itself again
// on its next use, so a restarted database is picked up without restarting the service. Messages
// carry the server's primary message only: its detail lines quote row values. A connection is used
// by one thread at a time.
#pragma once

#include "services/backend/storage/database.h"

#include <libpq-fe.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace backend::storage::postgres {

class Connection;

class Statement {
 public:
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
    // A NULL still tells the server its type, so `? IS NULL OR column = ?` can be prepared.
    Bind(index, T{});
    return BindNull(index);
  }

  // The first call runs the statement; each call moves to the next row; false once past the last.
  bool Step();
  // Runs a statement whose rows are not needed (once; a second call does nothing).
  void Run();

  std::int64_t Int(int column) const;  // also reads a boolean as 0 or 1
  double Real(int column) const;
  std::string Text(int column) const;
  std::string Blob(int column) const;
  bool IsNull(int column) const;

 private:
  friend class Connection;
  Statement(Connection& connection, std::string_view sql);
  struct Parameter {
    Oid type = 0;
    std::string value;
    bool null = true;
    bool binary = false;
  };
  Parameter& At(int index);
  const char* Cell(int column) const;
  void Execute();

  Connection* connection_;
  std::string sql_;  // numbered
  std::vector<Parameter> parameters_;
  PGresult* result_ = nullptr;
  int row_ = -1;
};

class Connection {
 public:
  // Connects; UnavailableError when the server cannot be reached, StorageError when it refuses.
  explicit Connection(const std::string& uri);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Statement Prepare(std::string_view sql);
  // Runs one or more statements without parameters (schema text and transaction control only).
  void ExecuteScript(const std::string& sql);
  // Transactions (use Transaction). While one is open a lost server is not reconnected: the
  // statements left throw UnavailableError until it ends.
  void Begin(const char* begin = "BEGIN");
  // Ends the open transaction; StorageError when it had failed (the server then rolled it back),
  // UnavailableError when the server went away meanwhile (its fate is then unknown).
  void Commit();
  void Rollback() noexcept;
  // False once the server went away; the next Prepare or ExecuteScript tries to connect again.
  bool Connected() const;
  bool InTransaction() const { return in_transaction_; }

 private:
  friend class Statement;
  // Opens the connection again when it was lost (UnavailableError when that fails).
  void EnsureConnected();
  // The name of the server-side statement for this text and these parameter types, prepared on
  // first use.
  const std::string& PreparedName(const std::string& sql, const std::vector<Oid>& types);
  // Throws the error a failed result stands for, then frees it.
  [[noreturn]] void Fail(PGresult* result, std::string_view what);

  std::string uri_;
  PGconn* connection_ = nullptr;
  std::unordered_map<std::string, std::string> prepared_;  // numbered text + types -> name
  bool in_transaction_ = false;
};

// BEGIN on construction, ROLLBACK on destruction unless Commit() ran.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace backend::storage::postgres
