/*
 * Runs the HTTP service from start-up checks to graceful stop. Serve validates the environment and
 * options, opens the database once to check it, blocks the stop signals, and only then builds the
 * state and server, binds, and starts the optional metrics listener. The calling thread stays in
 * server.Run() while a watcher thread waits for a signal and drains the server. The order matters:
 * threads inherit the signal mask, and the public base address may need the port that Bind chose.
 */
#include "engine/core/log.h"
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/http/server.h"
#include "services/backend/http/service_state.h"
#include "services/backend/leaderboards/score_bound.h"
#include "services/backend/metrics/backend_metrics.h"
#include "services/backend/money.h"
#include "services/backend/storage/database_file.h"
#include "services/backend/storage/postgres/postgres_database.h"
#include "services/common/metrics/metrics_listener.h"
#include "services/common/operations_options.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

namespace backend::admin {
namespace {

constexpr const char* kSigningKeyVariable = "SWITCHBACK_SIGNING_KEY";

// The initial values here are the defaults that capture_default_str puts into the help, so
// changing one changes both.
struct ServeOptions {
  std::string db_file;
  std::string host = "127.0.0.1";
  int port = 0;
  std::string public_url;
  std::string max_join_credit = "1000";
  int workers = 0;  // no longer used; see the option's help
  int io_threads = 4;
  std::size_t max_connections_per_address = 512;
  std::int64_t max_score = leaderboards::DefaultMaxScore();
  bool unverified_scores = false;
  int db_writers = 8;
  int db_readers = 8;
  services::OperationsOptions operations;
};

// Empty text passes as well, since it holds no character outside the set; the caller's length test
// is what rules it out.
bool IsLowercaseHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

int Serve(const ServeOptions& options) {
  services::ApplyLogFormat(options.operations, "backend");
  // The key comes from the environment only and has no option, so it does not show up in the
  // command line. Unset and empty are treated alike.
  const char* key = std::getenv(kSigningKeyVariable);
  if (key == nullptr || *key == '\0') {
    std::cerr << "switchback-backend: " << kSigningKeyVariable
              << " is not set; the service needs the join signing key to check coin transactions\n";
    return 1;
  }
  const std::string signing_key = key;
  // The game refuses any other key, so a service started with one would refuse every coin
  // transaction; the value itself is never printed.
  if (signing_key.size() != 32 || !IsLowercaseHex(signing_key)) {
    std::cerr << "switchback-backend: " << kSigningKeyVariable
              << " must be 32 lowercase hexadecimal characters, the form the game signs with\n";
    return 1;
  }
  // The option is kept as text and parsed here, so a bad amount is a CommandError and not a parse
  // error of CLI11. Unreadable and negative amounts are refused alike; 0 is accepted.
  const auto max_credit = ParseCoins(options.max_join_credit);
  if (!max_credit || *max_credit < 0) {
    throw CommandError("--max-join-credit must be a number of coins from 0, not " + options.max_join_credit);
  }

  if (!options.public_url.empty() &&
      (options.public_url.rfind("http://", 0) != 0 && options.public_url.rfind("https://", 0) != 0)) {
    throw CommandError("--public-url must start with http:// or https://");
  }
  if (options.public_url.find_first_of(" \t\r\n\"") != std::string::npos)
    throw CommandError("--public-url must not contain spaces or quotes");
  // Picture addresses are the base followed by "/media/images/...", so a base ending in a slash
  // would produce "//media/images/...".
  if (!options.public_url.empty() && options.public_url.back() == '/')
    throw CommandError("--public-url must not end with a slash");

  const storage::DatabaseLocation location = storage::ParseDatabaseLocation(options.db_file);
  storage::DisableMemoryStatistics();
  {
    // Checked once before serving: a database that is empty, foreign or damaged is refused here,
    // with a message, instead of failing request by request.
    auto opened = storage::OpenBackendDatabase(location);
    // Logged before the checks below, so the warnings are on record even if one of those checks
    // ends the start.
    for (const auto& warning : opened.warnings)
      engine::log::Warning("{}", warning);
    storage::QuickCheck(*opened.db);
    // Read-only is a warning and not a refusal: the service still starts and can answer reads.
    if (opened.db->IsReadOnly())
      engine::log::Warning("{} is open read-only: every change will be refused", location.Redacted());
    // The cast yields null for any other kind of database, so an SQLite file skips this test. Only
    // the exact setting "off" is refused.
    if (auto* server = dynamic_cast<storage::PostgresDatabase*>(opened.db.get())) {
      // A write is answered once its commit returned; with the server's synchronous commit off that
      // return comes before the disk has it, and a crash would lose writes already acknowledged.
      if (server->SynchronousCommit() == "off")
        throw CommandError(location.Redacted() +
                           " has synchronous_commit off: acknowledged writes could be lost in a crash; "
                           "turn it on for the service's database or role");
    }
  }

  // SIGINT and SIGTERM are taken by one watcher thread (blocked everywhere else, including the
  // server's threads, which inherit this mask), so shutdown runs outside a signal handler.
  sigset_t stop_signals;
  // This has to come before the first thread is started below. A thread created earlier would keep
  // the signals unblocked, and a SIGTERM delivered to it would end the process at once, without
  // draining. sigwait in the watcher also needs them blocked.
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  http::ServiceSettings settings;
  settings.db = location;
  settings.db_writers = options.db_writers;
  settings.db_readers = options.db_readers;
  settings.signing_key = signing_key;
  settings.max_join_credit = *max_credit;
  settings.max_score = options.max_score;
  settings.verify_scores = !options.unverified_scores;
  http::ServiceState state(settings);
  http::HttpLimits limits;
  // The default 0 means the option was not given, so the warning appears only for command lines
  // that still set another value.
  if (options.workers != 0) {
    engine::log::Warning(
        "--workers is no longer used: requests are answered on the --io-threads threads, "
        "and writes wait for their commit without holding one");
  }
  limits.io_threads = options.io_threads;
  limits.max_connections_per_address = options.max_connections_per_address;
  http::BackendServer server(state, limits);
  std::string bind_failure;
  // Binding happens before anything announces the service. With port 0 the real port is known only
  // from this result, which is why everything below uses *port and not options.port.
  const auto port = server.Bind(options.host, options.port, &bind_failure);
  if (!port) {
    std::cerr << "switchback-backend: cannot listen on " << options.host << ":" << options.port << ": "
              << bind_failure << "\n";
    return 1;
  }
  // Picture addresses never echo the client's Host header: they start with --public-url, or with the
  // address the service is bound to.
  state.SetPublicBase(options.public_url.empty() ? "http://" + options.host + ":" + std::to_string(*port)
                                                 : options.public_url);
  // Declared at function level so that the listener lives until Serve returns and metrics can
  // still be read while requests drain.
  std::unique_ptr<services::metrics::MetricsListener> metrics;
  if (!options.operations.metrics_listen.empty()) {
    Metrics().Enable();
    const auto address = *services::MetricsAddress(options.operations.metrics_listen);
    try {
      metrics = std::make_unique<services::metrics::MetricsListener>(address, Metrics().Set());
    } catch (const std::exception& error) {
      std::cerr << "switchback-backend: " << error.what() << "\n";
      return 1;
    }
    engine::log::Info("metrics on http://{}/metrics",
                      address.substr(0, address.rfind(':') + 1) + std::to_string(metrics->Port()));
  }
  bool signalled = false;
  // Waits in sigwait on an ordinary thread, so it may log and call Drain, neither of which would
  // be allowed in a signal handler. It captures locals by reference and therefore has to be joined
  // before Serve returns.
  std::thread watcher([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    signalled = true;
    // A stop is graceful: the load balancer sees /ready fail, the requests already in get their
    // answers and their writes their commits; whatever is still open after --drain-seconds goes.
    engine::log::Info("stopping: taking no new connections, finishing the requests in flight");
    if (!server.Drain(std::chrono::seconds(options.operations.drain_seconds)))
      engine::log::Warning("stopping: requests still unanswered after {} s are dropped",
                           options.operations.drain_seconds);
  });
  // std::endl flushes, so a program reading this through a pipe gets the line, and with --port 0
  // the chosen port, before Run blocks.
  std::cout << "listening: http://" << options.host << ":" << *port << std::endl;
  engine::log::Info("backend serving {} on {}:{}", location.Redacted(), options.host, *port);
  server.Run();
  // The watcher would otherwise stay in sigwait and the join below would not return. The signal is
  // aimed at that thread and is blocked there, so it wakes sigwait instead of ending the process.
  if (!signalled) pthread_kill(watcher.native_handle(), SIGTERM);  // the server ended by itself
  watcher.join();
  engine::log::Info("backend stopped");
  engine::log::Flush();
  return 0;
}

}  // namespace

void AddServeCommand(CLI::App& app, CommandRun& run) {
  // Shared with the callback because CLI11 writes the bound fields after this function has
  // returned. Serve itself starts only when the stored closure is run, once parsing is complete.
  auto options = std::make_shared<ServeOptions>();
  auto* serve = app.add_subcommand("serve", "Serve the backend API over HTTP");
  AddDatabaseOption(*serve, options->db_file);
  serve->add_option("--host", options->host, "Address to bind")->capture_default_str();
  serve->add_option("--port", options->port, "Port to bind; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  serve->add_option("--public-url", options->public_url,
                    "Address that picture addresses start with (default http://HOST:PORT as bound)");
  serve
      ->add_option("--max-join-credit", options->max_join_credit,
                   "Largest positive coin amount one signed join may book")
      ->capture_default_str();
  serve
      ->add_option("--workers", options->workers,
                   "No longer used (requests are answered on the I/O threads); accepted so that existing "
                   "command lines still start")
      ->check(CLI::Range(0, 256));
  serve->add_option("--io-threads", options->io_threads, "Threads that serve connections and answer requests")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  serve
      ->add_option("--max-connections-per-address", options->max_connections_per_address,
                   "Open connections one client address may hold")
      ->capture_default_str()
      ->check(CLI::Range(1, 100000));
  serve
      ->add_option("--max-score", options->max_score,
                   "Highest value a leaderboard takes (default: the points of a day-long round at the built "
                   "round tuning)")
      ->capture_default_str()
      ->check(CLI::PositiveNumber);
  serve
      ->add_option("--db-writers", options->db_writers,
                   "Connections that write, on a PostgreSQL database: each runs one write at a time (an "
                   "SQLite file always has one writer, which groups writes into shared commits)")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  serve
      ->add_option("--db-readers", options->db_readers,
                   "Connections that read, on a PostgreSQL database; a read waits for one to come free (an "
                   "SQLite file opens one per concurrent read)")
      ->capture_default_str()
      ->check(CLI::Range(1, 256));
  // The flag is inverted on its way into the settings: giving it sets verify_scores to false, so
  // checking is on by default.
  serve->add_flag("--unverified-scores", options->unverified_scores,
                  "Put reported scores on the board at once, without the replay of their round being "
                  "checked (local play without switchback-verify)");
  services::AddOperationsOptions(*serve, options->operations, true, 10);
  serve->callback([options, &run] { run = [options] { return Serve(*options); }; });
}

}  // namespace backend::admin
