// The backend's tables. A new database file gets the schema, its own random token secret and the
// starting catalogue (the skin collection and the game items) in one transaction.
#pragma once

#include "services/backend/storage/database.h"

namespace backend::storage {

// Creates the schema on an empty database; checks the schema version of an existing one.
void EnsureSchema(Database& db);

}  // namespace backend::storage
