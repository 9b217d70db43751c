#include "services/backend/admin/admin_database.h"

#include "services/backend/admin/commands.h"
#include "services/backend/storage/database_file.h"

#include <iostream>

namespace backend::admin {

void AddDatabaseOption(CLI::App& command, std::string& db_file) {
  command
      .add_option("--db", db_file,
                  "SQLite database file (created when missing) or postgresql:// URI of the database")
      ->required();
}

std::unique_ptr<storage::Database> OpenDatabase(const std::string& db_file) {
  // Warnings go to standard error, which keeps standard output parseable.
  auto opened = storage::OpenBackendDatabase(db_file);
  for (const auto& warning : opened.warnings)
    std::cerr << "switchback-backend: warning: " << warning << "\n";
  // The explicit move is needed because a member of a local is not moved implicitly, and a
  // unique_ptr cannot be copied.
  return std::move(opened.db);
}

storage::UserRow RequireUser(storage::Database& db, std::int64_t user_id) {
  auto user = storage::UserStore(db).Find(user_id);
  if (!user) throw CommandError("no user " + std::to_string(user_id));
  return *user;
}

}  // namespace backend::admin
