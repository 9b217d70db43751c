// Opening the backend's database safely, a file or a server (see database_location.h): an empty file
// or a database that is not ours is refused (replacing it would give every player a new token
// secret, or write into another program's data), and a file and its journal files are kept readable
// by their owner only, since they hold the secret that signs every token.
#pragma once

#include "services/backend/storage/database_location.h"
#include "services/backend/storage/sqlite.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace backend::storage {

struct OpenedDatabase {
  std::unique_ptr<Database> db;
  std::vector<std::string> warnings;  // permissions tightened, read-only file
};

// Opens (creating the file when missing) and brings the schema up to date. Throws StorageError with a
// message for the operator when the file is empty, not an SQLite database or another program's
// database; UnavailableError when a database server cannot be reached. Messages name a server by
// its URI without the password. The options apply to SQLite files.
OpenedDatabase OpenBackendDatabase(const DatabaseLocation& location, DatabaseOptions options = {});
// The same for a --db value as given (a file path or a postgresql:// URI).
OpenedDatabase OpenBackendDatabase(const std::filesystem::path& db, DatabaseOptions options = {});
// A connection to the database, for a connection pool: its schema must be in place already.
std::unique_ptr<Database> ConnectDatabase(const DatabaseLocation& location, DatabaseOptions options = {});
// Gives the file and its -wal and -shm files mode 0600 when others could read them; the paths changed.
std::vector<std::string> RestrictToOwner(const std::filesystem::path& file);
// SQLite's quick integrity check; throws StorageError with its first finding. A database server
// checks its own pages, so there is nothing to do for one.
void QuickCheck(Database& db);

}  // namespace backend::storage
