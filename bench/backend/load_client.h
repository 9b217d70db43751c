// A closed-loop HTTP/1.1 load generator over plain sockets: each connection sends one request, waits
// for the whole answer, then sends the next, for a fixed time. Loopback only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace backend_bench {

struct LoadResult {
  double requests_per_second = 0;
  double p50_ms = 0;
  double p99_ms = 0;
  std::uint64_t answers = 0;
  std::uint64_t failures = 0;  // answers with a status outside 200-299, or connections lost
};

// A blocking TCP connection to 127.0.0.1:port without Nagle's delay; -1 when it fails.
int ConnectLoopback(int port);

// Builds the bytes of the next request of a connection.
using RequestMaker = std::function<std::string(int connection)>;

LoadResult RunLoad(int port, int connections, std::chrono::milliseconds duration, const RequestMaker& make,
                   int threads = 4);

// Starts a program that prints "listening: http://127.0.0.1:PORT" and serves until SIGTERM.
class ChildServer {
 public:
  explicit ChildServer(const std::string& program, const std::string& argument = {});
  ~ChildServer();
  ChildServer(const ChildServer&) = delete;
  ChildServer& operator=(const ChildServer&) = delete;
  int Port() const { return port_; }

 private:
  int pid_ = -1;
  int port_ = 0;
};

}  // namespace backend_bench
