/*
 * Turns SQLite's C calls into objects: result codes become exceptions, and destructors release
 * handles. Prepare hands out a Statement that owns its cache entry while in use; the caller binds,
 * steps or runs, and reads columns, then the destructor resets the handle and gives it back for
 * the next Prepare of the same text. A Statement can instead carry a StatementCursor, to which its
 * bind, step and column calls are forwarded. A cached Statement points back to its SqliteDatabase,
 * so it must be destroyed first.
 */
#include "services/backend/storage/sqlite.h"

#include <utility>

namespace backend::storage {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  Check(sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr));
}

Statement::Statement(sqlite3* db, StatementCache::node_type entry, SqliteDatabase* cache)
    : db_(db), statement_(entry.mapped()), cache_(cache), entry_(std::move(entry)) {}

Statement::Statement(std::unique_ptr<StatementCursor> cursor) : cursor_(std::move(cursor)) {}

Statement::~Statement() {
  // The move constructor nulls the source's handle, so a moved-from statement stops here and the
  // handle is released once.
  if (statement_ == nullptr) return;
  if (cache_ == nullptr) {
    sqlite3_finalize(statement_);
    return;
  }
  // Reset ends a half-read query and the read lock it may hold. It keeps the bound values, so they
  // are cleared separately or they would reach the next user of this text.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  cache_->Return(std::move(entry_));
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      statement_(std::exchange(other.statement_, nullptr)),
      cache_(other.cache_),
      entry_(std::move(other.entry_)),
      cursor_(std::move(other.cursor_)) {}

namespace {

// Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff gives 5, SQLITE_BUSY.
bool IsBusy(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

void Statement::Check(int code) const {
  if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
  if (IsBusy(code)) throw BusyError(std::string("database busy: ") + sqlite3_errmsg(db_));
  throw StorageError(std::string("database: ") + sqlite3_errmsg(db_));
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (cursor_) {
    cursor_->Bind(index, value);
    return *this;
  }
  Check(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  if (cursor_) {
    cursor_->Bind(index, value);
    return *this;
  }
  Check(sqlite3_bind_double(statement_, index, value));
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  if (cursor_) {
    cursor_->Bind(index, text);
    return *this;
  }
  // An empty view may have no data pointer, which SQLite would bind as NULL instead of ''.
  if (text.data() == nullptr) text = "";
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's view may end
  // before Step.
  Check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  if (cursor_) {
    cursor_->BindBlob(index, bytes);
    return *this;
  }
  Check(sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (cursor_) {
    cursor_->BindNull(index);
    return *this;
  }
  Check(sqlite3_bind_null(statement_, index));
  return *this;
}

// True while a row is ready, false at the end. SQLite restarts a finished statement on the next
// step, so a call after false runs the SQL again.
bool Statement::Step() {
  if (cursor_) return cursor_->Step();
  const int code = sqlite3_step(statement_);
  Check(code);
  return code == SQLITE_ROW;
}

void Statement::Run() {
  if (cursor_) return cursor_->Run();
  while (Step()) {
  }
}

std::int64_t Statement::Int(int column) const {
  if (cursor_) return cursor_->Int(column);
  return sqlite3_column_int64(statement_, column);
}

double Statement::Real(int column) const {
  if (cursor_) return cursor_->Real(column);
  return sqlite3_column_double(statement_, column);
}

std::string Statement::Text(int column) const {
  if (cursor_) return cursor_->Text(column);
  const auto* text = sqlite3_column_text(statement_, column);
  if (text == nullptr) return {};
  // The length is asked for after sqlite3_column_text, since that call may convert the value and
  // change its byte count. Embedded zero bytes survive.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::string Statement::Blob(int column) const {
  if (cursor_) return cursor_->Blob(column);
  const void* bytes = sqlite3_column_blob(statement_, column);
  if (bytes == nullptr) return {};
  return std::string(static_cast<const char*>(bytes),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

// Ask before reading the column as another type: after a conversion, sqlite3_column_type is
// undefined.
bool Statement::IsNull(int column) const {
  if (cursor_) return cursor_->IsNull(column);
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, DatabaseOptions options) {
  // SQLITE_OPEN_NOMUTEX drops SQLite's own locking of the connection, so two threads must not use
  // one SqliteDatabase at the same time.
  const int code = sqlite3_open_v2(file.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw StorageError("cannot open database " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db_, static_cast<int>(options.busy_timeout.count()));
  ExecuteScript("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;");
  ExecuteScript(options.synchronous_full ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = NORMAL;");
}

SqliteDatabase::~SqliteDatabase() {
  // sqlite3_close refuses while a statement is unfinalized, so they go first. Finalizing null, as
  // for a snapshot statement that was not used, does nothing.
  for (auto& [sql, statement] : idle_statements_)
    sqlite3_finalize(statement);
  sqlite3_finalize(begin_read_);
  sqlite3_finalize(commit_read_);
  sqlite3_close(db_);
}

Statement SqliteDatabase::Prepare(std::string_view sql) {
  const auto idle = idle_statements_.find(sql);
  // Extracting removes the entry, so a second Prepare of the same text during this use compiles
  // another handle instead of sharing its position and bindings.
  if (idle != idle_statements_.end()) return Statement(db_, idle_statements_.extract(idle), this);
  sqlite3_stmt* statement = nullptr;
  const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (code != SQLITE_OK) {
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    if (IsBusy(code)) throw BusyError("database busy: " + message);
    throw StorageError("database: " + message);
  }
  StatementCache entry;
  return Statement(db_, entry.extract(entry.emplace(std::string(sql), statement)), this);
}

void SqliteDatabase::Return(StatementCache::node_type entry) {
  // Statements built from varying text (list queries) are not worth keeping beyond a few.
  if (idle_statements_.size() >= 256) {
    sqlite3_finalize(entry.mapped());
    return;
  }
  idle_statements_.insert(std::move(entry));
}

namespace {

void StepOnce(sqlite3* db, sqlite3_stmt*& statement, const char* sql) {
  if (statement == nullptr) {
    const int prepared = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (prepared != SQLITE_OK) {
      sqlite3_finalize(statement);
      statement = nullptr;
      if (IsBusy(prepared)) throw BusyError(std::string("database busy: ") + sqlite3_errmsg(db));
      throw StorageError(std::string("database: ") + sqlite3_errmsg(db));
    }
  }
  const int code = sqlite3_step(statement);
  // Reset comes before the code is judged, so that the kept statement can run again after a
  // failure too.
  sqlite3_reset(statement);
  if (code == SQLITE_DONE) return;
  if (IsBusy(code)) throw BusyError(std::string("database busy: ") + sqlite3_errmsg(db));
  throw StorageError(std::string("database: ") + sqlite3_errmsg(db));
}

}  // namespace

void SqliteDatabase::OnCommit(std::function<void(int)> after_commit) {
  after_commit_ = std::move(after_commit);
  if (!after_commit_) {
    // Autocheckpoint works through the connection's single WAL hook, so this call also replaces
    // the hook set below.
    sqlite3_wal_autocheckpoint(db_, 1000);  // SQLite's default
    return;
  }
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int frames) {
        static_cast<SqliteDatabase*>(self)->after_commit_(frames);
        return SQLITE_OK;
      },
      this);
}

int SqliteDatabase::CheckpointPassive() {
  int frames = 0;
  int copied = 0;
  const int code = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
  // Busy can mean that another connection is checkpointing, which is no failure for a pass that
  // does not wait.
  if (code != SQLITE_OK && !IsBusy(code)) throw StorageError(std::string("database: ") + sqlite3_errmsg(db_));
  return frames - copied;
}

// A plain BEGIN is deferred: the snapshot is taken at the first read after it, not here.
void SqliteDatabase::BeginRead() {
  StepOnce(db_, begin_read_, "BEGIN");
}

void SqliteDatabase::CommitRead() {
  StepOnce(db_, commit_read_, "COMMIT");
}

void DisableMemoryStatistics() {
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

void SqliteDatabase::ExecuteScript(const std::string& sql) {
  char* error = nullptr;
  // Execution stops at the first failing statement; outside a transaction, the earlier ones in the
  // script keep their effect.
  const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (code != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    if (IsBusy(code)) throw BusyError("database busy: " + message);
    throw StorageError("database: " + message);
  }
}

bool SqliteDatabase::InAutocommit() const {
  return sqlite3_get_autocommit(db_) != 0;
}

bool SqliteDatabase::IsReadOnly() const {
  return sqlite3_db_readonly(db_, "main") == 1;
}

std::int64_t SqliteDatabase::LastInsertId() const {
  // Counts inserts on this connection into any ordinary table; one skipped by ON CONFLICT DO
  // NOTHING leaves the earlier id in place.
  return sqlite3_last_insert_rowid(db_);
}

void SqliteDatabase::RollbackWrite() noexcept {
  try {
    ExecuteScript("ROLLBACK");
  } catch (const StorageError&) {
    // The transaction is gone already (SQLite rolls back by itself on some errors).
  }
}

}  // namespace backend::storage
