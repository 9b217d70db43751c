// Opening the backend's database file safely: an empty file or one that is not ours is refused
// (replacing it would give every player a new token secret, or write into another program's data),
// and the file and its journal files are kept readable by their owner only, since they hold the
// secret that signs every token.
#pragma once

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

// Opens (creating when missing) and brings the schema up to date. Throws StorageError with a message
// for the operator when the file is empty, not an SQLite database or another program's database.
OpenedDatabase OpenBackendDatabase(const std::filesystem::path& file, DatabaseOptions options = {});
// Gives the file and its -wal and -shm files mode 0600 when others could read them; the paths changed.
std::vector<std::string> RestrictToOwner(const std::filesystem::path& file);
// SQLite's quick integrity check; throws StorageError with its first finding.
void QuickCheck(Database& db);

}  // namespace backend::storage
