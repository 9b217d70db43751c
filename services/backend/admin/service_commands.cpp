/*
 * Registers the maintenance and clock subcommands, which show or change one stored service setting
 * each. Both follow the same path: the parser validates the value, the callback puts a closure
 * into run, and the closure opens the database, writes if a value was given and prints the
 * setting. Without a value they only read.
 */
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/storage/settings_store.h"

#include <iostream>
#include <memory>

namespace backend::admin {
namespace {

struct MaintenanceOptions {
  std::string db_file;
  std::string state;  // "on", "off" or empty to show
};

struct ClockOptions {
  std::string db_file;
  // Optional, so that an explicit 0, which removes the shift, differs from an omitted option,
  // which only shows the current offset.
  std::optional<std::int64_t> offset;
};

int Maintenance(const MaintenanceOptions& options) {
  auto db = OpenDatabase(options.db_file);
  storage::SettingsStore settings(*db);
  // The parser has let through just "on" and "off", so comparing with "on" is enough; any other
  // non-empty text would switch the flag off.
  if (!options.state.empty()) settings.SetMaintenance(options.state == "on");
  std::cout << (settings.Maintenance() ? "on" : "off") << "\n";
  return 0;
}

int Clock(const ClockOptions& options) {
  auto db = OpenDatabase(options.db_file);
  storage::SettingsStore settings(*db);
  if (options.offset) settings.SetClockOffsetSeconds(*options.offset);
  // Read back from the store after the write, so the output is the stored offset and not an echo
  // of the argument.
  std::cout << settings.ClockOffsetSeconds() << "\n";
  return 0;
}

}  // namespace

void AddServiceCommands(CLI::App& app, CommandRun& run) {
  auto maintenance_options = std::make_shared<MaintenanceOptions>();
  auto* maintenance =
      app.add_subcommand("maintenance", "Switch the maintenance flag of profiles; prints the state (on|off)");
  AddDatabaseOption(*maintenance, maintenance_options->db_file);
  maintenance->add_option("STATE", maintenance_options->state, "on or off; omitted: show")
      ->check(CLI::IsMember({"on", "off"}));
  maintenance->callback([maintenance_options, &run] {
    run = [maintenance_options] { return Maintenance(*maintenance_options); };
  });

  auto clock_options = std::make_shared<ClockOptions>();
  auto* clock = app.add_subcommand("clock", "Shift the service clock; prints the offset in seconds");
  AddDatabaseOption(*clock, clock_options->db_file);
  // The range check happens while parsing, so an offset beyond the limit is refused before Clock
  // opens the database.
  clock
      ->add_option(
          "--offset", clock_options->offset,
          "Seconds added to the system clock (replaces the previous offset; may be negative; at most "
          "20 years either way)")
      ->check(CLI::Range(-storage::SettingsStore::kMaxClockOffsetSeconds,
                         storage::SettingsStore::kMaxClockOffsetSeconds));
  clock->callback([clock_options, &run] { run = [clock_options] { return Clock(*clock_options); }; });
}

}  // namespace backend::admin
