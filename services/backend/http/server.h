// The HTTP side of the service: every endpoint group on one router over the HTTP server, with JSON
// bodies for every error status, 503 with Retry-After when the database is held by another process,
// and a request log that never shows headers or queries.
#pragma once

#include "services/backend/http/access_log.h"
#include "services/backend/http/http_server.h"
#include "services/backend/http/router.h"
#include "services/backend/http/service_state.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace backend::http {

class BackendServer {
 public:
  BackendServer(ServiceState& state, HttpLimits limits);
  // Stops serving and lets the writes in flight finish before the connections go.
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Binds host:port (port 0: any free port) and starts listening; the bound port, or nothing.
  std::optional<int> Bind(const std::string& host, int port, std::string* failure = nullptr) {
    return server_.Bind(host, port, failure);
  }
  // Serves until Stop().
  void Run() { server_.Run(); }
  // Safe to call from another thread, also before Run().
  void Stop() { server_.Stop(); }
  // A graceful stop, from another thread while Run() serves: /ready turns 503, the listening socket
  // closes, the requests already in are answered (their writes committed) for up to `limit`, then
  // Run() returns. True when nothing was left unanswered.
  bool Drain(std::chrono::milliseconds limit);

 private:
  void Handle(Request& request, Response& response) const;

  ServiceState& state_;
  Router router_;
  AccessLog access_log_;
  std::atomic<bool> draining_{false};
  HttpServer server_;
};

// The JSON refusal for errors the HTTP layer finds itself (also used by the benchmark's reference).
void ReplyProtocolFailure(Response& response, int status, std::string_view message);

}  // namespace backend::http
