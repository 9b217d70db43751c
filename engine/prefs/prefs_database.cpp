#include "engine/prefs/prefs_database.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

// Floats are kept as REAL (a double holds every float exactly); ints as INTEGER; strings as TEXT.
// The stored value's own storage class says which of the three an entry is, so `value` has no
// declared type: any type name would give it an affinity that turns 2.0 or "12" into integers.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS secrets(key TEXT PRIMARY KEY NOT NULL, sealed BLOB NOT NULL) WITHOUT ROWID;";

enum class Outcome { Ok, Corrupt, Failed };

struct Attempt {
  Outcome outcome = Outcome::Failed;
  std::string detail;
};

bool MeansCorrupt(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

Attempt Problem(sqlite3* db, int rc, std::string_view doing) {
  Attempt attempt;
  attempt.outcome = MeansCorrupt(rc) ? Outcome::Corrupt : Outcome::Failed;
  attempt.detail = fmt::format("{}: {}", doing, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return attempt;
}

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int Prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// "ok" from PRAGMA quick_check, or the first problem it reports.
Attempt QuickCheck(sqlite3* db) {
  Statement check;
  int rc = check.Prepare(db, "PRAGMA quick_check");
  if (rc != SQLITE_OK) return Problem(db, rc, "integrity check");
  rc = sqlite3_step(check.get());
  if (rc != SQLITE_ROW) return Problem(db, rc, "integrity check");
  const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  std::string verdict = first != nullptr ? first : "";
  if (verdict == "ok") return {Outcome::Ok, {}};
  // The report spans several lines; keep the log entry on one.
  for (std::size_t at = verdict.find('\n'); at != std::string::npos; at = verdict.find('\n', at)) {
    verdict.replace(at, 1, "; ");
  }
  return {Outcome::Corrupt, "integrity check: " + verdict};
}

std::string Text(sqlite3_stmt* stmt, int column) {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  const int bytes = sqlite3_column_bytes(stmt, column);
  return data != nullptr ? std::string(data, static_cast<std::size_t>(bytes)) : std::string();
}

Attempt Load(sqlite3* db, PrefsDatabase::Contents& contents) {
  Statement values;
  int rc = values.Prepare(db, "SELECT key, value FROM entries");
  if (rc != SQLITE_OK) return Problem(db, rc, "reading entries");
  while ((rc = sqlite3_step(values.get())) == SQLITE_ROW) {
    std::string key = Text(values.get(), 0);
    switch (sqlite3_column_type(values.get(), 1)) {
      case SQLITE_INTEGER: {
        const sqlite3_int64 number = sqlite3_column_int64(values.get(), 1);
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::int32_t>::max()) {
          log::Warning("prefs: entry '{}' holds an int out of range; ignoring it", key);
          continue;
        }
        contents.values.emplace_back(std::move(key), PrefValue(static_cast<std::int32_t>(number)));
        break;
      }
      case SQLITE_FLOAT:
        contents.values.emplace_back(std::move(key),
                                     PrefValue(static_cast<float>(sqlite3_column_double(values.get(), 1))));
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB:
        contents.values.emplace_back(std::move(key), PrefValue(Text(values.get(), 1)));
        break;
      default:  // NULL: SQLite stores a NaN float this way; there is nothing to restore.
        break;
    }
  }
  if (rc != SQLITE_DONE) return Problem(db, rc, "reading entries");

  Statement secrets;
  rc = secrets.Prepare(db, "SELECT key, sealed FROM secrets");
  if (rc != SQLITE_OK) return Problem(db, rc, "reading secrets");
  while ((rc = sqlite3_step(secrets.get())) == SQLITE_ROW) {
    contents.secrets.emplace_back(Text(secrets.get(), 0), Text(secrets.get(), 1));
  }
  if (rc != SQLITE_DONE) return Problem(db, rc, "reading secrets");
  return {Outcome::Ok, {}};
}

// Tables of ours that already exist must have our columns; otherwise this is some other database
// and it is set aside untouched (checked before anything writes to the file).
Attempt CheckLayout(sqlite3* db) {
  const std::pair<const char*, const char*> tables[] = {{"entries", "SELECT key, value FROM entries"},
                                                        {"secrets", "SELECT key, sealed FROM secrets"}};
  for (const auto& [table, query] : tables) {
    Statement exists;
    int rc = exists.Prepare(db, "SELECT 1 FROM sqlite_master WHERE name = ?1");
    if (rc != SQLITE_OK) return Problem(db, rc, "reading the layout");
    sqlite3_bind_text(exists.get(), 1, table, -1, SQLITE_STATIC);
    rc = sqlite3_step(exists.get());
    if (rc == SQLITE_DONE) continue;
    if (rc != SQLITE_ROW) return Problem(db, rc, "reading the layout");
    Statement probe;
    rc = probe.Prepare(db, query);
    if (rc != SQLITE_OK) {
      Attempt attempt = Problem(db, rc, "unexpected layout");
      attempt.outcome = Outcome::Corrupt;
      return attempt;
    }
  }
  return {Outcome::Ok, {}};
}

Attempt TryOpen(const std::filesystem::path& file, sqlite3*& db, PrefsDatabase::Contents& contents) {
  db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return Problem(db, rc, "opening");
  sqlite3_extended_result_codes(db, 1);
  // Another process holding the file (a second copy of the game) must not freeze a frame for long.
  sqlite3_busy_timeout(db, 250);

  Attempt attempt = QuickCheck(db);
  if (attempt.outcome == Outcome::Ok) attempt = CheckLayout(db);
  if (attempt.outcome != Outcome::Ok) return attempt;
  // WAL: a commit is one append to the log, and a torn append is discarded on the next open.
  // synchronous=NORMAL keeps every commit across a crash of the app; only a power cut can lose
  // the last few, and it never corrupts the store.
  rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Problem(db, rc, "setting the journal");
  rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Problem(db, rc, "creating tables");
  return Load(db, contents);
}

std::string UtcStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Renames the damaged file (and its write-ahead log, which belongs to it) out of the way; the
// shared-memory index is rebuilt from the log and is simply removed.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  std::filesystem::path aside = file.string() + ".corrupt-" + UtcStamp();
  for (int n = 2; std::filesystem::exists(aside); ++n) {
    aside = file.string() + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
  }
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  if (ec) {
    log::Error("prefs: cannot move {} aside: {}", file.string(), ec.message());
    return {};
  }
  for (const char* companion : {"-wal", "-journal"}) {
    const std::filesystem::path from = file.string() + companion;
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, aside.string() + companion, ec);
  }
  std::filesystem::remove(file.string() + "-shm", ec);
  return aside;
}

}  // namespace

struct PrefsDatabase::Statements {
  Statement begin, commit, rollback, clearValues, clearSecrets, putValue, dropValue, putSecret, dropSecret;

  int Prepare(sqlite3* db) {
    const std::pair<Statement*, const char*> all[] = {
        {&begin, "BEGIN IMMEDIATE"},
        {&commit, "COMMIT"},
        {&rollback, "ROLLBACK"},
        {&clearValues, "DELETE FROM entries"},
        {&clearSecrets, "DELETE FROM secrets"},
        {&putValue, "INSERT OR REPLACE INTO entries(key, value) VALUES(?1, ?2)"},
        {&dropValue, "DELETE FROM entries WHERE key = ?1"},
        {&putSecret, "INSERT OR REPLACE INTO secrets(key, sealed) VALUES(?1, ?2)"},
        {&dropSecret, "DELETE FROM secrets WHERE key = ?1"},
    };
    for (const auto& [statement, sql] : all) {
      if (const int rc = statement->Prepare(db, sql); rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  }
};

std::unique_ptr<PrefsDatabase> PrefsDatabase::Open(const std::filesystem::path& file, Contents& contents) {
  for (int round = 0; round < 2; ++round) {
    contents = {};
    sqlite3* db = nullptr;
    const Attempt attempt = TryOpen(file, db, contents);
    if (attempt.outcome == Outcome::Ok) {
      std::unique_ptr<PrefsDatabase> store(new PrefsDatabase(file, db));
      if (const int rc = store->statements_->Prepare(db); rc != SQLITE_OK) {
        log::Error("prefs: cannot use the store {}: {}", file.string(), sqlite3_errmsg(db));
        return nullptr;
      }
      return store;
    }
    sqlite3_close_v2(db);
    if (attempt.outcome == Outcome::Failed || round > 0) {
      log::Error("prefs: cannot use the store {} ({}); settings will not be kept", file.string(),
                 attempt.detail);
      return nullptr;
    }
    const std::filesystem::path aside = MoveAside(file);
    if (aside.empty()) return nullptr;
    log::Warning("prefs: the store {} is damaged ({}); moved it to {} and started a fresh one", file.string(),
                 attempt.detail, aside.string());
  }
  contents = {};
  return nullptr;
}

PrefsDatabase::PrefsDatabase(std::filesystem::path file, sqlite3* db)
    : file_(std::move(file)), db_(db), statements_(std::make_unique<Statements>()) {}

PrefsDatabase::~PrefsDatabase() {
  statements_.reset();  // statements must be finalised before the connection closes
  sqlite3_close_v2(db_);
}

namespace {

int Run(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_ROW ? SQLITE_DONE : rc;
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

void BindValue(sqlite3_stmt* stmt, int index, const PrefValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(stmt, index, *number);
  } else if (const auto* real = std::get_if<float>(&value)) {
    sqlite3_bind_double(stmt, index, static_cast<double>(*real));
  } else {
    BindText(stmt, index, std::get<std::string>(value));
  }
}

}  // namespace

bool PrefsDatabase::Write(const Batch& batch) {
  if (batch.Empty()) return true;
  Statements& s = *statements_;
  int rc = Run(s.begin.get());
  auto step = [&](sqlite3_stmt* stmt) {
    if (rc == SQLITE_DONE) rc = Run(stmt);
  };
  if (batch.clearAll) {
    step(s.clearValues.get());
    step(s.clearSecrets.get());
  }
  for (const auto& [key, value] : batch.values) {
    if (rc != SQLITE_DONE) break;
    sqlite3_stmt* stmt = value != nullptr ? s.putValue.get() : s.dropValue.get();
    BindText(stmt, 1, key);
    if (value != nullptr) BindValue(stmt, 2, *value);
    step(stmt);
  }
  for (const auto& [key, sealed] : batch.secrets) {
    if (rc != SQLITE_DONE) break;
    sqlite3_stmt* stmt = sealed != nullptr ? s.putSecret.get() : s.dropSecret.get();
    BindText(stmt, 1, key);
    if (sealed != nullptr) sqlite3_bind_blob64(stmt, 2, sealed->data(), sealed->size(), SQLITE_STATIC);
    step(stmt);
  }
  step(s.commit.get());
  if (rc == SQLITE_DONE) return true;
  const std::string reason = sqlite3_errmsg(db_);
  if (sqlite3_get_autocommit(db_) == 0) Run(s.rollback.get());
  log::Error("prefs: saving to {} failed: {}", file_.string(), reason);
  return false;
}

}  // namespace engine
