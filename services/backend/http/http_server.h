// The HTTP/1.1 server under the service (and under the benchmark's bare reference). Connections are
// served asynchronously by a few I/O threads, so an idle or slow connection costs a socket and a
// buffer, never a thread; a request reaches a worker only once its header and body have arrived in
// full. Every limit that protects the service from its clients is set here.
#pragma once

#include "services/backend/http/message.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace backend::http {

struct HttpLimits {
  std::size_t max_header_bytes = 8 * 1024;  // request line and header fields together (431 beyond)
  std::size_t max_header_count = 64;        // header fields (431 beyond)
  std::size_t max_body_bytes = 1 << 20;     // 413 beyond
  // From the first byte of a request (or the end of the previous answer) until its header is complete;
  // also the idle time of a kept-alive connection.
  std::chrono::milliseconds header_deadline{5'000};
  std::chrono::milliseconds body_deadline{10'000};  // from the end of the header until the body is in
  std::chrono::milliseconds write_deadline{10'000};
  std::size_t max_connections_per_address = 512;  // further connections are closed at once
  std::size_t max_connections = 20'000;
  int listen_backlog = 4096;
  int io_threads = 4;
  // Threads that run handlers; 0 runs them on the I/O threads (only for handlers that never block).
  int workers = 16;
};

class HttpServer {
 public:
  // Runs on a worker with a complete request; fills the answer.
  using Handler = std::function<void(Request&, Response&)>;
  // Writes the body of a refusal the server makes itself (400, 413, 431, ...).
  using Refusal = std::function<void(Response&, int status, std::string_view message)>;

  HttpServer(HttpLimits limits, Handler handler, Refusal refusal);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds host:port (port 0: any free port) and listens; the bound port, or nothing with the reason
  // in `failure` when given (the system's words: "Address already in use").
  std::optional<int> Bind(const std::string& host, int port, std::string* failure = nullptr);
  // Serves on the calling thread and the I/O threads until Stop().
  void Run();
  // Safe from any thread, also before Run().
  void Stop();

  struct Impl;  // the connections reach it; defined in the source file only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend::http
