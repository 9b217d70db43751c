// The services read their command lines the way the game reads its own: --help and --version print
// on standard output and exit 0; a mistake (an unknown command or option, a missing or malformed
// value, options that need each other) prints a line naming it, and where to look, on standard
// error and exits 2. Anything that stops a service later (its settings, its files, its port) exits 1.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace services {

inline constexpr int kUsageExitCode = 2;

// Adds --help-all: the help of every command, each under a heading of its own ("Command serve:"),
// which is what the manual pages are written from (help2man makes each heading a section). Call it
// before adding the commands.
void AddHelpAllFlag(CLI::App& app);

// Parses argv into `app`. Returns the exit status to stop with at once (help, version, a mistake,
// already printed), or nothing when the chosen command should run.
std::optional<int> ParseCommandLine(CLI::App& app, int argc, const char* const* argv);

// Checks with short messages ("must be more than 0, not -5"): CLI11's own number checks print the
// largest double in full.
CLI::Validator PositiveNumber();
CLI::Validator NonNegativeNumber();

// The text printed for a usage mistake of `program`: the message line and the hint line.
std::string UsageMessage(const std::string& program, const std::string& message);

// Prints a usage mistake found after parsing and returns kUsageExitCode.
int UsageError(const std::string& program, const std::string& message);

}  // namespace services
