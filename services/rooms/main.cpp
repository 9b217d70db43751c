// switchback-rooms: the room server of the two-player mode, and its load tool (see
// docs/TWO_PLAYERS.md).
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>

#include "engine/core/log.h"
#include "services/command_line/usage.h"
#include "services/common/metrics/metrics_listener.h"
#include "services/common/operations_options.h"
#include "services/rooms/bench/bench_tool.h"
#include "services/rooms/metrics/room_metrics.h"
#include "services/rooms/server/room_server.h"
#include "services/rooms/sockets/socket_batches.h"

namespace {

// The only link between the signal handler and the server loop: RequestStop sets it, and Run is
// handed it to know when to end.
std::atomic<bool> stopRequested{false};

// Does no more than store a flag, because logging, allocating or locking inside a signal handler
// could deadlock with the code it interrupted.
void RequestStop(int) {
  stopRequested.store(true);
}

// Brings the server up in stages and returns the process's exit code: 1 when the metrics listener
// or the server cannot start, 0 after a requested stop. The options are taken by value because the
// drain time from the operations options is written into them before the server is built.
int Serve(rooms::ServerOptions options, const services::OperationsOptions& operations) {
  services::ApplyLogFormat(operations, "rooms");
  options.drainSeconds = operations.drain_seconds;
  // Declared before the server, so it is destroyed after it, and the metrics can still be read
  // while the server is torn down. It stays null when no metrics address was given.
  std::unique_ptr<services::metrics::MetricsListener> metrics;
  if (!operations.metrics_listen.empty()) {
    // Switched on before the server exists, so that no early event goes uncounted; without a
    // metrics address the counting methods return at once.
    rooms::Metrics().Enable();
    const auto address = *services::MetricsAddress(operations.metrics_listen);
    // A listener that cannot be created ends the program here, before any room socket is opened,
    // so a server asked for metrics never runs without them.
    try {
      metrics = std::make_unique<services::metrics::MetricsListener>(address, rooms::Metrics().Set());
    } catch (const std::exception& failure) {
      std::cerr << "switchback-rooms: " << failure.what() << "\n";
      return 1;
    }
    engine::log::Info("metrics on http://{}/metrics",
                      address.substr(0, address.rfind(':') + 1) + std::to_string(metrics->Port()));
  }
  rooms::Metrics().SetReady(true);
  rooms::RoomServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::cerr << "switchback-rooms: " << error << "\n";
    return 1;
  }
  // Installed only once Start has succeeded; from here a signal asks Run to finish, so the summary
  // and the log flush below still happen.
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  if (options.authUrl.empty()) {
    engine::log::Warning(
        "no --auth-url: no room ticket is checked; every connection is admitted as a guest of its own");
  }
  std::printf("listening: udp://%s:%u\n", server.Host().c_str(), static_cast<unsigned>(server.Port()));
  // Standard output is fully buffered when it is a pipe or a file, so without the flush a program
  // waiting for this line to learn the port would not see it while the server runs.
  std::fflush(stdout);
  server.Run(stopRequested);
  const auto& stats = server.Stats();
  engine::log::Info(
      "stopped (received {}, sent {} in {} datagrams, dropped {}, closed for limits {}, socket batches {}, "
      "positions outside ENet: {} in, {} out, {} refused)",
      stats.received, stats.sent, server.DatagramsSent(), stats.dropped, stats.disconnectedForLimits,
      rooms::socket_batches::Active() ? "on" : "off", stats.fastReceived, stats.fastSent, stats.fastRefused);
  engine::log::Flush();
  return 0;
}

}  // namespace

// Binds the options of both subcommands directly to fields of options, operations and bench, so
// these must outlive the parse. Nothing starts until the whole command line has been accepted;
// then the chosen subcommand's result becomes the exit code.
int main(int argc, char** argv) {
  CLI::App app{"Switchback's room server: rooms, remote calls and networked objects over UDP",
               "switchback-rooms"};
  app.set_version_flag("--version", std::string("switchback-rooms ") + SWITCHBACK_VERSION);
  services::AddHelpAllFlag(app);
  // Exactly one subcommand must be given, so serve and bench cannot be combined and a bare call is
  // an error.
  app.require_subcommand(1);

  rooms::ServerOptions options;
  auto* serve = app.add_subcommand("serve", "run the room server");
  // Port 0 passes the check on purpose; Serve prints the port the server reports, which is how a
  // caller finds it.
  serve->add_option("--port", options.port, "UDP port (0: a free one)")
      ->required()
      ->check(CLI::Range(0, 65535));
  // The default shown in the help is read from the field at this moment, so defaults are changed
  // in ServerOptions and not here.
  serve->add_option("--host", options.host, "IPv4 address to listen on")
      ->capture_default_str()
      ->check(CLI::ValidIPV4);
  serve->add_option("--region", options.region, "region code told to clients")->capture_default_str();
  serve->add_option("--app-id", options.appId, "the only application identity admitted (default: any)");
  serve->add_option(
      "--auth-url", options.authUrl,
      "backend base URL; room tickets are redeemed with POST /rooms/tickets/redeem (default: none "
      "checked, every connection a guest)");
  serve->add_option("--max-players", options.maxPeers, "connections held at once (the hosts are sized to it)")
      ->capture_default_str()
      ->check(CLI::Range(1, 65535));
  // ENet cannot create a host for more than 4095 peers, which sets the upper bound. At that size,
  // 10000 players need at least three sockets.
  serve
      ->add_option("--players-per-socket", options.peersPerHost,
                   "players one socket's host holds; beyond it several sockets share the port")
      ->capture_default_str()
      ->check(CLI::Range(1, 4095));
  // Written as a callback because the flag turns a field off: giving it stores false, and leaving
  // it out keeps the field's default.
  serve->add_flag(
      "--no-socket-batches", [&](int64_t) { options.batchSockets = false; },
      "one system call per datagram, as ENet makes them");
  serve->add_flag(
      "--no-fast-positions", [&](int64_t) { options.fastPositions = false; },
      "positions travel inside ENet only (no key is given for plain position datagrams)");
  serve
      ->add_option("--tick-ms", options.tickMs,
                   "the least time between two passes over the sockets: longer batches more datagrams "
                   "into a pass and adds up to this much delay")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 50.0));
  serve
      ->add_option("--handshake-seconds", options.handshakeSeconds,
                   "a connection that has not finished its handshake by then is dropped")
      ->capture_default_str()
      ->check(services::NonNegativeNumber());
  serve->add_option("--max-per-address", options.maxPerAddress, "connections allowed from one address")
      ->capture_default_str()
      ->check(CLI::Range(1, 100000));
  serve->add_option("--max-rate", options.maxRate, "messages a second one connection may send")
      ->capture_default_str()
      ->check(services::PositiveNumber());
  serve->add_option("--burst", options.burst, "messages one connection may send at once")
      ->capture_default_str()
      ->check(services::PositiveNumber());
  serve->add_option("--idle-seconds", options.idleSeconds, "close connections silent for this long")
      ->capture_default_str()
      ->check(services::PositiveNumber());
  // The pointer is kept so that --public-url and --node-id can name this option in needs(), which
  // makes the parse fail when either is given without --redis.
  auto* redis = serve->add_option(
      "--redis", options.redisUrl,
      "redis://HOST:PORT of the directory this node shares with other nodes (default: alone)");
  // Only the shared directory tells other nodes where this one is; alone, clients come to --host.
  serve
      ->add_option(
          "--public-url", options.publicUrl,
          "with --redis: udp://HOST:PORT where clients reach this node (default: the address it listens on)")
      ->needs(redis);
  serve
      ->add_option("--node-id", options.nodeId,
                   "with --redis: this node's name in the shared directory (default: random)")
      ->needs(redis);
  serve
      ->add_option("--inactive-seconds", options.inactiveSeconds,
                   "how long a seat is kept for a player who left inactive")
      ->capture_default_str()
      ->check(services::NonNegativeNumber());
  serve
      ->add_option("--seat-timeout", options.seatTimeoutSeconds,
                   "how long the seat of a player whose link went silent is held for its return, seconds")
      ->capture_default_str()
      ->check(services::NonNegativeNumber());

  services::OperationsOptions operations;
  // 0 by default: a stop by hand is at once unless asked; the packaged settings give matches time.
  services::AddOperationsOptions(*serve, operations, true, 0);

  rooms::BenchOptions bench;
  auto* benchCommand = app.add_subcommand("bench", "load a room server with bot players and measure it");
  benchCommand
      ->add_option("--url", bench.urls,
                   "the server, udp://HOST:PORT (more than once: nodes sharing a directory)")
      ->required();
  // Each room has two bots, so the upper limit of 5000 rooms means 10000 bot players.
  benchCommand->add_option("--rooms", bench.rooms, "rooms of two bots")
      ->required()
      ->check(CLI::Range(1, 5000));
  benchCommand->add_option("--seconds", bench.seconds, "how long to measure")
      ->required()
      ->check(services::PositiveNumber());
  benchCommand->add_option("--app-id", bench.appId, "application identity the bots give");
  benchCommand->add_option("--token", bench.token, "access token the bots give");

  // A value here means the program is already finished, as after a help request or a bad option,
  // and it is the exit code to return.
  if (auto stop = services::ParseCommandLine(app, argc, argv)) return *stop;
  // A subcommand converts to true when it was present on the command line.
  if (*serve) return Serve(options, operations);
  if (*benchCommand) return rooms::RunBench(bench);
  return 1;
}
