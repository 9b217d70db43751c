// switchback-backend: the local backend service and its admin commands (see docs/BACKEND.md).
#include "services/backend/admin/commands.h"
#include "services/command_line/usage.h"

#include <sys/stat.h>

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  // The database and its journal files hold the token secret: whatever this program creates is
  // readable by its owner only.
  umask(077);
  CLI::App app{"Switchback's local backend: the game's REST API over an SQLite database",
               "switchback-backend"};
  app.set_version_flag("--version", std::string("switchback-backend ") + SWITCHBACK_VERSION);
  services::AddHelpAllFlag(app);
  app.require_subcommand(1);
  backend::admin::CommandRun run;
  backend::admin::AddServeCommand(app, run);
  backend::admin::AddUserCommands(app, run);
  backend::admin::AddCoinCommands(app, run);
  backend::admin::AddCatalogueCommands(app, run);
  backend::admin::AddServiceCommands(app, run);
  backend::admin::AddLeaderboardCommands(app, run);
  backend::admin::AddMigrateCommand(app, run);
  if (auto stop = services::ParseCommandLine(app, argc, argv)) return *stop;
  try {
    return run ? run() : 1;
  } catch (const std::exception& error) {
    std::cerr << "switchback-backend: " << error.what() << "\n";
    return 1;
  }
}
