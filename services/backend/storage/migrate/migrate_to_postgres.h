// Copies the backend's SQLite database into an empty PostgreSQL database and proves the copy: the
// schema is created first, then every row of every table goes over in one transaction (in each
// table's key order), the identity counters are set past the copied ids (and past ids SQLite had
// handed out and since lost), and before the commit the copy is checked: the same number of rows
// in every table as the file holds, every balance equal to the sum of its player's ledger and every
// game total equal to the sum of that game's bookings. Any failure rolls the copy back and removes
// the schema again, so the target is left as empty as it was found.
#pragma once

#include "services/backend/storage/postgres/postgres_connection.h"
#include "services/backend/storage/sqlite.h"

#include <cstdint>

namespace backend::storage::migrate {

// The target holds tables already: nothing was written.
class TargetNotEmpty : public StorageError {
 public:
  using StorageError::StorageError;
};

struct MigrationSummary {
  std::int64_t tables = 0;
  std::int64_t rows = 0;
  std::int64_t players = 0;
  std::int64_t ledger_entries = 0;
};

// `source` is at this build's schema (as storage::OpenBackendDatabase leaves it). Throws
// TargetNotEmpty, UnavailableError when the target server goes away, and StorageError for a source
// with tables or columns this build does not know, or a copy that does not check out.
MigrationSummary MigrateToPostgres(Database& source, postgres::Connection& target);

}  // namespace backend::storage::migrate
