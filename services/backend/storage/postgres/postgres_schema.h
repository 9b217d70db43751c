// The backend's tables on PostgreSQL: the same tables, columns and starting rows as the SQLite
// schema (schema.cpp) at the same version, in PostgreSQL's types. Flags and amounts stay integers
// (BIGINT), so every store reads a row the same way from either database.
#pragma once

#include "services/backend/storage/postgres/postgres_connection.h"

namespace backend::storage::postgres {

// The schema version this build writes (the same number as the SQLite schema's).
int SchemaVersion();

// Creates the schema, a random token secret and the starting catalogue on an empty database, in one
// transaction; accepts a database at this build's version. Throws StorageError for a database of
// another version, and for one with tables but no version of ours (another program's: never written
// into). Nodes starting at once take turns on an advisory lock, so only the first creates it.
void EnsureSchema(Connection& db);

}  // namespace backend::storage::postgres
