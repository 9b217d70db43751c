/*
 * Copies an SQLite file into an empty PostgreSQL database and turns the outcome into an exit
 * status. Migrate checks the arguments first, then the source file, and connects to the target
 * last, so a mistyped option costs no connection. Bad arguments return the usage status, a target
 * that is not empty returns 3, and other storage failures at the target become a CommandError that
 * names the target in redacted form.
 */
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/storage/database_location.h"
#include "services/backend/storage/migrate/migrate_to_postgres.h"
#include "services/command_line/usage.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace backend::admin {
namespace {

// A target that already holds tables: told apart from a failure, since nothing was tried.
constexpr int kTargetNotEmptyExitCode = 3;

// Raw option text. `to` may carry a password, so messages print Redacted() of the parsed location
// and never this field.
struct MigrateOptions {
  std::string from;
  std::string to;
};

int Migrate(const MigrateOptions& options) {
  // Both values are checked before anything is opened; the URI is only ever shown redacted.
  storage::DatabaseLocation to;
  try {
    to = storage::ParseDatabaseLocation(options.to);
  } catch (const storage::StorageError&) {
    // Not the library's words: they may quote the value, password and all.
    return services::UsageError("switchback-backend", "--to is not a valid postgresql:// URI");
  }
  if (!to.IsPostgres())
    return services::UsageError("switchback-backend", "--to must be a postgresql:// URI, not a file");
  if (storage::ParseDatabaseLocation(options.from).IsPostgres())
    return services::UsageError("switchback-backend", "--from must be an SQLite database file, not a URI");
  // The error_code overload returns false instead of throwing when the path cannot be examined, so
  // a missing file, a directory and an unreachable path all end in the same message.
  std::error_code error;
  if (!std::filesystem::is_regular_file(options.from, error))
    throw CommandError("no database file " + options.from);

  // Opened outside the try block, so a problem with the source is not reported under the target's
  // address.
  auto source = OpenDatabase(options.from);
  try {
    storage::postgres::Connection target(to.uri);
    const auto summary = storage::migrate::MigrateToPostgres(*source, target);
    std::cout << "migrated " << summary.rows << " rows of " << summary.tables << " tables ("
              << summary.players << " players, " << summary.ledger_entries
              << " ledger entries; every balance matches its ledger) from " << options.from << " to "
              << to.Redacted() << "\n";
    return 0;
  } catch (const storage::migrate::TargetNotEmpty& refused) {
    // Printed here rather than thrown: a CommandError means exit status 1, which would make this
    // look like a copy that was tried and failed.
    std::cerr << "switchback-backend: " << to.Redacted() << ": " << refused.what() << "\n";
    return kTargetNotEmptyExitCode;
  } catch (const storage::StorageError& failure) {
    throw CommandError(to.Redacted() + ": " + failure.what());
  }
}

}  // namespace

void AddMigrateCommand(CLI::App& app, CommandRun& run) {
  auto options = std::make_shared<MigrateOptions>();
  auto* migrate = app.add_subcommand(
      "migrate",
      "Copy an SQLite database into an empty PostgreSQL database and check the copy (row counts of "
      "every table, every balance against its ledger); prints one summary line. Exit status: 0 copied "
      "and checked; 1 failed (the target is left empty); 2 a bad --from or --to; 3 the target is not "
      "empty (nothing written). Stop the service on the file first: writes made after the copy "
      "started stay behind in the file.");
  migrate
      ->add_option("--from", options->from,
                   "The SQLite database file to copy (never changed, except that "
                   "an older file is brought to this build's schema first)")
      ->required();
  migrate
      ->add_option("--to", options->to,
                   "postgresql://[user@]host[:port]/database of an empty database; give the password "
                   "in PGPASSFILE rather than in the URI, which other users of the host can see")
      ->required();
  migrate->callback([options, &run] { run = [options] { return Migrate(*options); }; });
}

}  // namespace backend::admin
