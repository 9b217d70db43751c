/*
 * Opens a database and prepares it for use. OpenBackendDatabase picks the server or the file path
 * by the location's kind; both connect, run EnsureSchema and reword failures so that they name the
 * database. ConnectDatabase only connects, without the schema step or the file checks.
 */
#include "services/backend/storage/database_file.h"

#include "services/backend/storage/postgres/postgres_database.h"
#include "services/backend/storage/schema.h"

#include <sys/stat.h>
#include <unistd.h>

namespace backend::storage {

// Uses lstat and accepts regular files only, so a symbolic link or a missing journal file is
// skipped. A path is reported only when its chmod succeeded.
std::vector<std::string> RestrictToOwner(const std::filesystem::path& file) {
  std::vector<std::string> changed;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string path = file.string() + suffix;
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    // Tests the group and other bits: 0644 leaves 044 and is tightened, while 0600 leaves 0 and is
    // passed over.
    if ((status.st_mode & 077) == 0) continue;
    if (chmod(path.c_str(), 0600) == 0) changed.push_back(path);
  }
  return changed;
}

namespace {

OpenedDatabase OpenServerDatabase(const DatabaseLocation& location) {
  OpenedDatabase opened;
  try {
    opened.db = std::make_unique<PostgresDatabase>(location.uri);
  } catch (const UnavailableError& failure) {
    // Keeps the exception type, so callers can still tell an unreachable server from a wrong
    // database, and adds the location without its password.
    throw UnavailableError(location.Redacted() + ": " + failure.what());
  }
  try {
    // UnavailableError is itself a StorageError, so its handler must come first; otherwise a
    // connection lost during the schema step would be reported as a foreign database.
    EnsureSchema(*opened.db);
  } catch (const UnavailableError&) {
    throw;
  } catch (const StorageError& failure) {
    throw StorageError(location.Redacted() + " is not a switchback-backend database (" + failure.what() +
                       ")");
  }
  return opened;
}

OpenedDatabase OpenDatabaseFile(const std::filesystem::path& file, DatabaseOptions options) {
  OpenedDatabase opened;
  std::error_code error;
  const bool exists = std::filesystem::exists(file, error);
  // Must run before the database is opened, because SQLite accepts a zero-length file as a new,
  // empty database. A missing file passes this check and is created further down.
  if (exists && std::filesystem::is_regular_file(file, error) &&
      std::filesystem::file_size(file, error) == 0 && !error) {
    throw StorageError(
        file.string() +
        " is an empty file; refusing to turn it into a new database (remove it to start afresh)");
  }
  // Tightens the modes before anything is read from the file or written to it.
  for (const auto& path : RestrictToOwner(file))
    opened.warnings.push_back(path + " was readable by other users; its mode is now 0600");
  // Only a warning: the database is still opened, so that reads can be served.
  if (exists && access(file.c_str(), W_OK) != 0) {
    opened.warnings.push_back(file.string() + " is read-only: joins, purchases and other changes will fail");
  }
  try {
    opened.db = std::make_unique<SqliteDatabase>(file, options);
    EnsureSchema(*opened.db);
  } catch (const BusyError&) {
    // A lock held by another connection says nothing about the file's contents, so it passes
    // through unchanged and the caller can try again.
    throw;
  } catch (const StorageError& failure) {
    throw StorageError(file.string() + " is not a switchback-backend database (" + failure.what() + ")");
  }
  // SQLite creates the journal files with the database's mode; check them again now they exist.
  RestrictToOwner(file);
  return opened;
}

}  // namespace

OpenedDatabase OpenBackendDatabase(const DatabaseLocation& location, DatabaseOptions options) {
  // Every command opens its --db here: a database URI never becomes a file of that name.
  if (location.IsPostgres()) return OpenServerDatabase(location);
  return OpenDatabaseFile(location.file, options);
}

OpenedDatabase OpenBackendDatabase(const std::filesystem::path& db, DatabaseOptions options) {
  return OpenBackendDatabase(ParseDatabaseLocation(db.string()), options);
}

std::unique_ptr<Database> ConnectDatabase(const DatabaseLocation& location, DatabaseOptions options) {
  if (location.IsPostgres()) return std::make_unique<PostgresDatabase>(location.uri);
  return std::make_unique<SqliteDatabase>(location.file, options);
}

void QuickCheck(Database& db) {
  if (dynamic_cast<SqliteDatabase*>(&db) == nullptr) return;
  // The argument 1 stops the check at its first finding. An intact database gives the single row
  // "ok"; any other text, or no row at all, is thrown as the failure.
  auto statement = db.Prepare("PRAGMA quick_check(1)");
  const std::string verdict = statement.Step() ? statement.Text(0) : std::string("no answer");
  if (verdict != "ok") throw StorageError("integrity check failed: " + verdict);
}

}  // namespace backend::storage
