/*
 * Registers `leaderboard show` and `leaderboard reports`, which print their rows as tab-separated
 * lines. Parsing only fills an options object and stores a closure in the caller's CommandRun; the
 * database is opened when that closure is run. Both commands check the board id before they open
 * the database, then print what the store returns in the store's own order.
 */
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/leaderboards/leaderboard_requests.h"
#include "services/backend/storage/leaderboard_store.h"
#include "services/backend/storage/score_report_store.h"

#include <iostream>
#include <memory>
#include <string>

namespace backend::admin {
namespace {

// Both commands use this type, each with its own instance, so the values parsed for one never
// reach the other.
struct ShowOptions {
  std::string db_file;
  std::string board;
};

// One line per entry, best first: rank, user id, value, tab-separated. An unknown board prints nothing.
int ShowBoard(const ShowOptions& options) {
  if (!leaderboards::ValidBoardId(options.board))
    throw CommandError("not a leaderboard id: " + options.board);
  auto db = OpenDatabase(options.db_file);
  for (const auto& entry : storage::LeaderboardStore(*db).Top(options.board))
    std::cout << entry.rank << '\t' << entry.user_id << '\t' << entry.value << '\n';
  return 0;
}

// One line per report, newest first: report id, user id, value, status and (rejected) the reason.
int ShowReports(const ShowOptions& options) {
  if (!leaderboards::ValidBoardId(options.board))
    throw CommandError("not a leaderboard id: " + options.board);
  auto db = OpenDatabase(options.db_file);
  for (const auto& report : storage::ScoreReportStore(*db).OfBoard(options.board)) {
    std::cout << report.id << '\t' << report.user_id << '\t' << report.value << '\t'
              << storage::StatusName(report.status);
    // The fifth column exists only when there is a reason: such a line ends in a tab and the
    // reason, any other ends at the status without a trailing tab. Readers have to accept four or
    // five fields.
    if (!report.reason.empty()) std::cout << '\t' << report.reason;
    std::cout << '\n';
  }
  return 0;
}

}  // namespace

void AddLeaderboardCommands(CLI::App& app, CommandRun& run) {
  auto* leaderboard = app.add_subcommand("leaderboard", "Leaderboards");
  leaderboard->require_subcommand(1);
  // CLI11 keeps references to the fields and writes them while parsing, after this function has
  // returned, so they live in a shared_ptr that the callbacks hold. `run` is captured by reference
  // and has to outlive the parse.
  auto options = std::make_shared<ShowOptions>();
  auto* show = leaderboard->add_subcommand(
      "show", "Print a leaderboard, best first: rank, user id and value per line, tab-separated");
  AddDatabaseOption(*show, options->db_file);
  show->add_option("ID", options->board, "Leaderboard id (e.g. switchback.best)")->required();
  show->callback([options, &run] { run = [options] { return ShowBoard(*options); }; });
  auto reportsOptions = std::make_shared<ShowOptions>();
  auto* reports = leaderboard->add_subcommand(
      "reports",
      "Print a leaderboard's reported scores, newest first: report id, user id, value, status "
      "(pending, checking, verified, rejected) and the reason of a rejection, tab-separated");
  AddDatabaseOption(*reports, reportsOptions->db_file);
  reports->add_option("ID", reportsOptions->board, "Leaderboard id (e.g. switchback.best)")->required();
  reports->callback(
      [reportsOptions, &run] { run = [reportsOptions] { return ShowReports(*reportsOptions); }; });
}

}  // namespace backend::admin
