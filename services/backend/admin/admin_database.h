// Opening the database for an admin command, and the lookups every command shares.
#pragma once

#include "services/backend/storage/database.h"
#include "services/backend/storage/user_store.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace backend::admin {

// Adds the required --db option to a command.
void AddDatabaseOption(CLI::App& command, std::string& db_file);
// Opens the file, creating the schema when it is new; refuses an empty or foreign file (CommandError
// carries the reason) and warns on standard error about permissions it tightened.
std::unique_ptr<storage::Database> OpenDatabase(const std::string& db_file);
// The account, or CommandError "no user N".
storage::UserRow RequireUser(storage::Database& db, std::int64_t user_id);

}  // namespace backend::admin
