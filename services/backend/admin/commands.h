// The command line of switchback-backend: `serve` and the admin commands, which work directly on the
// database file (never over HTTP). Each command prints machine-readable lines on standard output and
// its errors on standard error.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <stdexcept>

namespace backend::admin {

// Set by the chosen command's parse callback; main runs it after parsing and exits with its result.
using CommandRun = std::function<int()>;

// A refusal with a message for standard error (exit status 1).
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void AddServeCommand(CLI::App& app, CommandRun& run);
void AddUserCommands(CLI::App& app, CommandRun& run);         // user add, token
void AddCoinCommands(CLI::App& app, CommandRun& run);         // coins, ledger
void AddCatalogueCommands(CLI::App& app, CommandRun& run);    // nft add, game set-version
void AddServiceCommands(CLI::App& app, CommandRun& run);      // maintenance, clock
void AddLeaderboardCommands(CLI::App& app, CommandRun& run);  // leaderboard show
void AddMigrateCommand(CLI::App& app, CommandRun& run);       // migrate (SQLite to PostgreSQL)

}  // namespace backend::admin
