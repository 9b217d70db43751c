// A new database of the store the suite runs on (see tests/support/backend_process.h), with its
// schema, for tests of the stores themselves.
#pragma once

#include "services/backend/storage/database_file.h"
#include "support/backend_process.h"

#include <filesystem>
#include <memory>
#include <string>

namespace backend_e2e {

inline std::unique_ptr<backend::storage::Database> OpenStoreUnderTest(
    const std::filesystem::path& folder, const std::string& file_name = "backend.db") {
  return backend::storage::OpenBackendDatabase(
             backend::storage::ParseDatabaseLocation(test_support::FreshDatabase(folder, file_name)))
      .db;
}

// For tests about the SQLite file itself (its journal, its version mark, older files).
#define SKIP_UNLESS_ON_A_SQLITE_FILE()                                   \
  if (test_support::StoreUnderTest() != test_support::Store::SqliteFile) \
  GTEST_SKIP() << "about the SQLite file"

}  // namespace backend_e2e
