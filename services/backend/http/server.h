// The HTTP side of the service: every endpoint group on one cpp-httplib server, with a size cap on
// request bodies, JSON bodies for every error status and a request log that never shows headers.
#pragma once

#include "services/backend/http/service_state.h"

#include <httplib.h>

#include <optional>
#include <string>

namespace backend::http {

inline constexpr std::size_t kMaxRequestBody = 1 << 20;  // 1 MiB

class BackendServer {
 public:
  explicit BackendServer(ServiceState& state);
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Binds host:port (port 0: any free port) and starts listening; the bound port, or nothing.
  std::optional<int> Bind(const std::string& host, int port);
  // Serves until Stop(); false when the server could not run.
  bool Run();
  // Safe to call from another thread.
  void Stop();

 private:
  httplib::Server server_;
};

}  // namespace backend::http
