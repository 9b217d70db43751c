#include "engine/http/loopback_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace test_servers {
namespace {

// Port and address are stored in network byte order. Port 0 leaves the choice of a free port to
// the kernel at bind.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A TCP socket bound to a free loopback port; returns the port through `port`.
int BoundSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in address = Loopback(0);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
  socklen_t length = sizeof address;
  // The address still holds port 0 after bind, so the port the kernel chose is read back from the
  // socket.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

std::string LoopbackUrl(int port, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

HttplibServer::HttplibServer(const std::function<void(httplib::Server&)>& routes)
    : server_(std::make_unique<httplib::Server>()) {
  Start(routes);
}

HttplibServer::HttplibServer(const std::function<void(httplib::Server&)>& routes,
                             const std::string& certificate_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(certificate_file.c_str(), key_file.c_str())) {
  // Checked before Start, so a bad certificate throws while no thread is running yet.
  if (!server_->is_valid()) throw std::runtime_error("the TLS server cannot use its certificate");
  Start(routes);
}

// The order matters: routes are registered before any request can come in, and the port is bound
// on the calling thread so that port_ is set before the constructor returns. Only the accept loop
// runs on thread_.
void HttplibServer::Start(const std::function<void(httplib::Server&)>& routes) {
  routes(*server_);
  // A very high limit, so the server does not close a kept-alive connection because of its request
  // count and tests can check that connections are reused.
  server_->set_keep_alive_max_count(100000);
  server_->set_tcp_nodelay(true);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("bind_to_any_port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

HttplibServer::~HttplibServer() {
  // Raised first, because a handler that holds its connection until Stopping() turns true would
  // otherwise keep join() below waiting.
  stopping_ = true;
  // stop() only works once the server runs; it starts within moments of the thread.
  while (!server_->is_running())
    std::this_thread::yield();
  server_->stop();
  thread_.join();
}

SelfSignedCertificate::SelfSignedCertificate(const std::string& names) {
  static int counter = 0;
  folder_ = std::filesystem::temp_directory_path() /
            ("switchback-tls-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(folder_);
  // The names and file paths go into a shell command without quotes, so they must not contain
  // spaces or characters special to the shell.
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
      "-subj /CN=switchback-test -addext subjectAltName=" +
      names + " -keyout " + KeyFile() + " -out " + CertificateFile() + " >/dev/null 2>&1";
  // The tool's output is discarded, so its exit status is the only sign of failure.
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
}

SelfSignedCertificate::~SelfSignedCertificate() {
  std::error_code ignored;
  // The overload with an error code does not throw on file errors, which matters in a destructor.
  std::filesystem::remove_all(folder_, ignored);
}

std::string HttplibServer::Url(const std::string& path) const {
  return LoopbackUrl(port_, path);
}

RawCaptureServer::RawCaptureServer(std::string answer) : answer_(std::move(answer)) {
  listen_fd_ = BoundSocket(port_);
  // Listening starts before the thread does, so a client may connect as soon as the constructor
  // returns; the kernel queues it until Serve accepts.
  listen(listen_fd_, 16);
  thread_ = std::thread([this] { Serve(); });
}

RawCaptureServer::~RawCaptureServer() {
  stopping_ = true;
  // Serve uses listen_fd_ until it ends, so the socket is closed only after the join.
  thread_.join();
  close(listen_fd_);
}

std::string RawCaptureServer::Url(const std::string& path) const {
  return LoopbackUrl(port_, path);
}

std::vector<std::string> RawCaptureServer::Requests() const {
  // Serve appends from its own thread, so the caller gets a copy made under the lock.
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawCaptureServer::Serve() {
  while (!stopping_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    // Waits at most 20 ms at a time, so the stop flag is noticed soon even when nobody connects.
    if (poll(&waiting, 1, 20) <= 0) continue;
    const int fd = accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    std::string request;
    // Stays empty until the end of the head has arrived, since the full length is not known before
    // that.
    std::optional<std::size_t> total;
    char buffer[4096];
    while (!stopping_ && (!total || request.size() < *total)) {
      pollfd readable{fd, POLLIN, 0};
      if (poll(&readable, 1, 20) <= 0) continue;
      const ssize_t got = read(fd, buffer, sizeof buffer);
      // The client closed or the read failed. What arrived so far is still recorded and answered.
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
      const auto head_end = request.find("\r\n\r\n");
      if (!total && head_end != std::string::npos) {
        std::size_t body = 0;
        const auto at = request.find("Content-Length: ");
        // 16 is the length of "Content-Length: ". The match is case-sensitive and must lie before
        // the end of the head, so the same text in a body is ignored. With the blank line starting
        // at byte 50 and a length of 10, the total is 50 + 4 + 10 = 64 bytes.
        if (at != std::string::npos && at < head_end) body = std::stoul(request.substr(at + 16));
        total = head_end + 4 + body;
      }
    }
    {
      std::lock_guard lock(mutex_);
      // Recorded before the answer is written, so a test that has received the answer will find
      // its request here.
      requests_.push_back(request);
    }
    std::size_t sent = 0;
    while (sent < answer_.size()) {
      const ssize_t wrote = write(fd, answer_.data() + sent, answer_.size() - sent);
      if (wrote <= 0) break;
      sent += static_cast<std::size_t>(wrote);
    }
    close(fd);
  }
}

SilentListener::SilentListener() {
  fd_ = BoundSocket(port_);
  listen(fd_, 64);
}

SilentListener::~SilentListener() {
  close(fd_);
}

FullBacklogListener::FullBacklogListener() {
  fd_ = BoundSocket(port_);
  listen(fd_, 0);
  // A backlog of 0 still queues one connection; a few more attempts make sure the queue is full.
  for (int i = 0; i < 3; ++i) {
    // Non-blocking, because a connect to a full queue would otherwise hold up the constructor.
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const sockaddr_in address = Loopback(port_);
    connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The sockets stay open until the destructor, so that their attempts keep the queue full.
    fillers_.push_back(filler);
  }
}

FullBacklogListener::~FullBacklogListener() {
  for (int filler : fillers_)
    close(filler);
  close(fd_);
}

RefusingPort::RefusingPort() {
  // Holding the bound socket also keeps other programs from listening on this port during the
  // test.
  fd_ = BoundSocket(port_);
}

RefusingPort::~RefusingPort() {
  close(fd_);
}

bool PollUntil(engine::HttpClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is checked before the clock, so one that already holds returns true without a
  // poll.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    client.Poll();
    client.WaitForActivity(std::chrono::milliseconds(5));
  }
  return true;
}

engine::HttpResult SendAndWait(engine::HttpClient& client, engine::HttpRequest request) {
  std::optional<engine::HttpResult> result;
  client.Send(std::move(request), [&result](engine::HttpResult r) { result = std::move(r); });
  if (!PollUntil(client, [&result] { return result.has_value(); })) {
    // Giving up is reported as an ordinary result with its own error text, so the caller's checks
    // fail with a readable message.
    engine::HttpResult never;
    never.error = "the test gave up waiting";
    return never;
  }
  return *result;
}

}  // namespace test_servers
