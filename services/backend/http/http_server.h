// The HTTP/1.1 server under the service (and under the benchmark's bare reference). Connections are
// served asynchronously by a few I/O threads, each with its own event loop: a connection lives on one
// of them from accept to close, its handler runs there once the header and body have arrived in full,
// and its answer is written from there, so a request crosses no thread unless its handler defers the
// answer (a write waiting for its commit). An idle or slow connection costs a socket and a buffer,
// never a thread. Every limit that protects the service from its clients is set here.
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
  // Threads that serve connections and run their handlers: handlers must not wait long (a short
  // database read is fine); anything slower defers its answer (Response::AnswerLater).
  int io_threads = 4;
};

class HttpServer {
 public:
  // Runs on the connection's I/O thread with a complete request; fills the answer or defers it.
  using Handler = std::function<void(Request&, Response&)>;
  // Told every answer sent (after the handler, or the deferred fill, or a refusal).
  using AccessLogger = std::function<void(const Request&, int status)>;
  // Writes the body of a refusal the server makes itself (400, 413, 431, ...).
  using Refusal = std::function<void(Response&, int status, std::string_view message)>;

  HttpServer(HttpLimits limits, Handler handler, Refusal refusal);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Set before Run().
  void SetAccessLogger(AccessLogger logger);
  // Binds host:port (port 0: any free port) and listens; the bound port, or nothing with the reason
  // in `failure` when given (the system's words: "Address already in use").
  std::optional<int> Bind(const std::string& host, int port, std::string* failure = nullptr);
  // Serves on the calling thread and the I/O threads until Stop().
  void Run();
  // Safe from any thread, also before Run().
  void Stop();
  // The first step of a graceful stop, from any thread: closes the listening socket and makes every
  // further answer the last of its connection. Requests already in go on being served.
  void StopAccepting();
  // Requests received (their header at least) and not answered yet.
  int RequestsInFlight() const;

  struct Impl;  // the connections reach it; defined in the source file only

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend::http
