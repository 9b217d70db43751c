/*
 * Sends raw bytes over a loopback TCP socket and cuts single answers out of the stream that comes
 * back. Received bytes collect in pending_; Read removes one complete answer and leaves the rest
 * for the next call. Both waiting methods fix a deadline at the start and poll only for what
 * remains, so a slow trickle of bytes cannot stretch the wait. A failed connect leaves fd_ at -1,
 * so check Connected before using the rest.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace backend_e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Never negative, because poll would take a negative timeout as "wait forever".
int MillisecondsLeft(SteadyClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

RawConnection::RawConnection(int port) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the test process. send may take only part of the bytes, hence the loop.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

RawAnswer RawConnection::Read(std::chrono::milliseconds timeout) {
  const auto deadline = SteadyClock::now() + timeout;
  RawAnswer answer;
  std::size_t head_end = std::string::npos;
  std::size_t body_length = 0;
  while (true) {
    if (head_end == std::string::npos && (head_end = pending_.find("\r\n\r\n")) != std::string::npos) {
      answer.head = pending_.substr(0, head_end + 4);
      const auto length = answer.head.find("Content-Length: ");
      // 16 is the length of the searched text, so parsing starts at the digits. Without the header
      // the body counts as empty.
      if (length != std::string::npos)
        body_length = std::strtoul(answer.head.c_str() + length + 16, nullptr, 10);
    }
    if (head_end != std::string::npos && pending_.size() >= head_end + 4 + body_length) {
      answer.body = pending_.substr(head_end + 4, body_length);
      pending_.erase(0, head_end + 4 + body_length);
      answer.status = std::atoi(answer.head.c_str() + 9);  // "HTTP/1.1 200"
      return answer;
    }
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, MillisecondsLeft(deadline)) <= 0) return {};
    char buffer[16384];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) return {};
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds timeout) {
  const auto deadline = SteadyClock::now() + timeout;
  while (true) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, MillisecondsLeft(deadline)) <= 0) return false;
    char buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    // Zero is an orderly close and a negative result, such as a reset, counts as closed too. Bytes
    // that arrive before that are thrown away, so a later Read cannot return them.
    if (got <= 0) return true;
  }
}

}  // namespace backend_e2e
