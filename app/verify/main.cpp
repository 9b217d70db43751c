// switchback-verify: checks reported scores by playing the replays of their rounds again.
//   switchback-verify --db FILE --once   check everything pending, then exit
//   switchback-verify --db FILE          keep checking (the service unit), until SIGTERM or SIGINT
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "app/verify/sqlite_report_queue.h"
#include "app/verify/verify_loop.h"
#include "engine/core/log.h"

namespace {

std::atomic<bool> g_stop{false};

// Runs as a signal handler, so it does no more than set the flag. RunWorker reads it between
// passes, which lets a pass under way settle its claims first.
void Stop(int) {
  g_stop.store(true);
}

// The process id tells apart checkers on one host, as in "alpha:4242". The zeroed buffer, passed
// one byte short, keeps a cut-off name terminated; a failed lookup gives ":4242".
std::string CheckerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return std::string(host) + ":" + std::to_string(getpid());
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli("Checks reported scores by playing the replays of their rounds again");
  cli.set_version_flag("--version", std::string("switchback-verify ") + SWITCHBACK_VERSION);
  std::string db;
  bool once = false;
  double poll = 1;
  cli.add_option("--db", db, "The backend's database file")->required()->check(CLI::ExistingFile);
  cli.add_flag("--once", once, "Check every score waiting now, then exit");
  cli.add_option("--poll", poll, "Seconds between looks for new scores when none is waiting")
      ->capture_default_str()
      ->check(CLI::Range(0.05, 3600.0));
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, where exit() prints the text and returns 0.
    // Other parse failures become 2, apart from the 1 of a failed run.
    return cli.exit(e) == 0 ? 0 : 2;
  }
  try {
    verify::SqliteReportQueue queue(db, CheckerName());
    if (once) {
      verify::VerifyPending(queue, stdout);
      return 0;
    }
    // With --once these signals keep their default action, as this point is not reached.
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    std::printf("verifying: %s\n", db.c_str());
    std::fflush(stdout);
    verify::RunWorker(queue, stdout, g_stop, poll);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "switchback-verify: %s\n", e.what());
    return 1;
  }
}
