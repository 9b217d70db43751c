#include "engine/core/log.h"
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/http/server.h"
#include "services/backend/http/service_state.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

namespace backend::admin {
namespace {

constexpr const char* kSigningKeyVariable = "SWITCHBACK_SIGNING_KEY";

struct ServeOptions {
  std::string db_file;
  std::string host = "127.0.0.1";
  int port = 0;
};

bool IsLowercaseHex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

int Serve(const ServeOptions& options) {
  const char* key = std::getenv(kSigningKeyVariable);
  if (key == nullptr || *key == '\0') {
    std::cerr << "switchback-backend: " << kSigningKeyVariable
              << " is not set; the service needs the join signing key to check coin transactions\n";
    return 1;
  }
  const std::string signing_key = key;
  if (signing_key.size() != 32 || !IsLowercaseHex(signing_key)) {
    engine::log::Warning("{} is not 32 lowercase hexadecimal characters; the game's key has that form",
                         kSigningKeyVariable);
  }

  // SIGINT and SIGTERM are taken by one watcher thread (blocked everywhere else, including the
  // server's workers, which inherit this mask), so shutdown runs outside a signal handler.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  http::ServiceState state(options.db_file, signing_key);
  http::BackendServer server(state);
  const auto port = server.Bind(options.host, options.port);
  if (!port) {
    std::cerr << "switchback-backend: cannot listen on " << options.host << ":" << options.port << "\n";
    return 1;
  }
  // The server ignores a stop that comes before it runs, so the watcher repeats it until Run returns.
  std::atomic<bool> finished = false;
  std::atomic<bool> signalled = false;
  std::thread watcher([&] {
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    signalled = true;
    while (!finished) {
      server.Stop();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  std::cout << "listening: http://" << options.host << ":" << *port << std::endl;
  engine::log::Info("backend serving {} on {}:{}", options.db_file, options.host, *port);
  const bool ran = server.Run();
  finished = true;
  if (!signalled) pthread_kill(watcher.native_handle(), SIGTERM);  // the server ended by itself
  watcher.join();
  engine::log::Info("backend stopped");
  engine::log::Flush();
  return ran ? 0 : 1;
}

}  // namespace

void AddServeCommand(CLI::App& app, CommandRun& run) {
  auto options = std::make_shared<ServeOptions>();
  auto* serve = app.add_subcommand("serve", "Serve the backend API over HTTP");
  AddDatabaseOption(*serve, options->db_file);
  serve->add_option("--host", options->host, "Address to bind")->capture_default_str();
  serve->add_option("--port", options->port, "Port to bind; 0 picks a free one")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  serve->callback([options, &run] { run = [options] { return Serve(*options); }; });
}

}  // namespace backend::admin
