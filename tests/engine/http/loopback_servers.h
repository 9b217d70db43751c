// Small servers on 127.0.0.1 for network tests, each on a free port and each shut down by its
// destructor: a cpp-httplib server run on its own thread, a raw server that records the request
// bytes exactly as they arrived, and sockets that misbehave on purpose.
#pragma once

#include "engine/http/http_client.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_servers {

// A cpp-httplib server; `routes` registers handlers before it starts.
class HttplibServer {
 public:
  explicit HttplibServer(const std::function<void(httplib::Server&)>& routes);
  // The same over TLS with the given PEM certificate and key.
  HttplibServer(const std::function<void(httplib::Server&)>& routes, const std::string& certificate_file,
                const std::string& key_file);
  ~HttplibServer();
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;  // http://127.0.0.1:<port><path>
  // Set when the test ends, so handlers that hold a connection open can let go.
  const std::atomic<bool>& Stopping() const { return stopping_; }

 private:
  void Start(const std::function<void(httplib::Server&)>& routes);

  std::unique_ptr<httplib::Server> server_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
  std::thread thread_;
};

// A self-signed certificate and key in a temporary folder, made with the openssl tool.
class SelfSignedCertificate {
 public:
  // `names` is the subjectAltName list, e.g. "DNS:localhost,IP:127.0.0.1".
  explicit SelfSignedCertificate(const std::string& names);
  ~SelfSignedCertificate();
  std::string CertificateFile() const { return (folder_ / "cert.pem").string(); }
  std::string KeyFile() const { return (folder_ / "key.pem").string(); }

 private:
  std::filesystem::path folder_;
};

// Accepts connections one at a time, reads one request from each (head and Content-Length body),
// keeps its raw bytes and writes back `answer` (a complete HTTP response text).
class RawCaptureServer {
 public:
  explicit RawCaptureServer(std::string answer);
  ~RawCaptureServer();
  int Port() const { return port_; }
  std::string Url(const std::string& path) const;
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  int listen_fd_ = -1;
  int port_ = 0;
  std::string answer_;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// Listens but never accepts: connections complete in the kernel and the request is never read.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Listens with a backlog of 0 and fills its accept queue, so further connection attempts get no
// answer at all and time out while connecting.
class FullBacklogListener {
 public:
  FullBacklogListener();
  ~FullBacklogListener();
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

// A port that is bound but not listening: connecting is refused at once.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Polls `client` until `done` holds or `limit` passes (real time; the sockets are real).
bool PollUntil(engine::HttpClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Sends one request and polls until it ends.
engine::HttpResult SendAndWait(engine::HttpClient& client, engine::HttpRequest request);

std::string LoopbackUrl(int port, const std::string& path);

}  // namespace test_servers
