/*
 * Prints one stored leaderboard as tab-separated lines. The parse callback stores the work in
 * `run`; when that is called, the id is checked, the database opened and the entries printed in
 * the order the store returns them.
 */
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/leaderboards/leaderboard_requests.h"
#include "services/backend/storage/leaderboard_store.h"

#include <iostream>
#include <memory>
#include <string>

namespace backend::admin {
namespace {

struct ShowOptions {
  std::string db_file;
  std::string board;
};

// One line per entry, best first: rank, user id, value, tab-separated. An unknown board prints nothing.
int ShowBoard(const ShowOptions& options) {
  // A malformed id is an error, raised before the database is opened, whereas a well-formed id
  // with no entries succeeds with empty output.
  if (!leaderboards::ValidBoardId(options.board))
    throw CommandError("not a leaderboard id: " + options.board);
  auto db = OpenDatabase(options.db_file);
  for (const auto& entry : storage::LeaderboardStore(*db).Top(options.board))
    std::cout << entry.rank << '\t' << entry.user_id << '\t' << entry.value << '\n';
  return 0;
}

}  // namespace

void AddLeaderboardCommands(CLI::App& app, CommandRun& run) {
  auto* leaderboard = app.add_subcommand("leaderboard", "Leaderboards");
  // Naming the group alone is a parse error; exactly one subcommand must follow.
  leaderboard->require_subcommand(1);
  // Held by the callback too, since the parser fills it after this function ends.
  auto options = std::make_shared<ShowOptions>();
  auto* show = leaderboard->add_subcommand(
      "show", "Print a leaderboard, best first: rank, user id and value per line, tab-separated");
  AddDatabaseOption(*show, options->db_file);
  show->add_option("ID", options->board, "Leaderboard id (e.g. switchback.best)")->required();
  show->callback([options, &run] { run = [options] { return ShowBoard(*options); }; });
}

}  // namespace backend::admin
