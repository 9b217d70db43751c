/*
 * Stands between a client and the backend on a loopback port and spoils chosen answers. AcceptLoop
 * runs on its own thread and gives each connection a worker running Serve, which reads one
 * request, asks Match for a rule, and then hangs, cuts, rewrites or passes on the answer. Each
 * connection carries one request, so "Connection: close" is forced in both directions. mutex_
 * guards the rules and the client list, and stopping_ is polled by the waiting loops so that the
 * destructor can join the threads.
 */
#include "support/misbehaving_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace test_support {
namespace {

// Waits up to 50 ms for `fd` to be readable; false when nothing came.
bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  // The short wait is what lets the calling loops look at stopping_ again. A closed connection
  // also counts as readable, and recv then returns 0.
  return poll(&p, 1, 50) > 0;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // send may take only part of the bytes, so the loop continues from there. MSG_NOSIGNAL turns a
    // client that has gone into an error return instead of a SIGPIPE that would end the test.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values, hence the unsigned char parameter.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Reads one request (head and a Content-Length body). False when the client went away first.
bool ReadRequest(int fd, const std::atomic<bool>& stopping, std::string& head, std::string& body) {
  std::string data;
  char buffer[8192];
  std::size_t headEnd = std::string::npos;
  std::size_t length = 0;
  while (!stopping) {
    // headEnd is where the blank line's four bytes begin. A head of 120 bytes with a
    // Content-Length of 30 is complete at 120 + 4 + 30 = 154 bytes.
    if (headEnd != std::string::npos && data.size() >= headEnd + 4 + length) break;
    if (!Readable(fd)) continue;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
    if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
      const std::string lower = Lower(data.substr(0, headEnd));
      // Searching from the preceding line end avoids a match inside a longer name such as
      // "x-content-length:". The pattern is 17 characters long, and stoul skips the space after
      // it. Without the header, length stays 0 and the request ends with its head.
      const std::size_t at = lower.find("\r\ncontent-length:");
      if (at != std::string::npos) length = std::stoul(lower.substr(at + 17));
    }
  }
  if (stopping) return false;
  head = data.substr(0, headEnd);
  body = data.substr(headEnd + 4, length);
  return true;
}

// `head` with every Connection header replaced by "Connection: close" (one request per connection).
std::string ClosingHead(const std::string& head) {
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start <= head.size()) {
    std::size_t end = head.find("\r\n", start);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(start, end - start);
    // The first line is the request or status line, not a header, so it is kept whatever it says.
    if (first || Lower(line).rfind("connection:", 0) != 0) out += line + "\r\n";
    first = false;
    start = end + 2;
  }
  return out + "Connection: close\r\n\r\n";
}

// Sends the request to the backend and reads its whole answer (it closes after one).
std::string AskBackend(int port, const std::string& request) {
  // The end of the answer is found by the backend closing the connection, so the request must
  // carry "Connection: close", as ClosingHead ensures. A failed connection gives an empty string.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && SendAll(fd, request)) {
    char buffer[8192];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
      answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return answer;
}

// The answer with every `from` in its body replaced by `to`, its Content-Length fitted to the new
// body, one request per connection.
std::string RewrittenAnswer(const std::string& head, std::string body, const std::string& from,
                            const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again: "1" to "11" ends after one pass.
  for (std::size_t at = body.find(from); at != std::string::npos; at = body.find(from, at + to.size()))
    body.replace(at, from.size(), to);
  std::string out;
  std::size_t start = 0;
  while (start < head.size()) {
    std::size_t end = head.find("\r\n", start);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(start, end - start);
    if (Lower(line).rfind("content-length:", 0) != 0) out += line + "\r\n";
    start = end + 2;
  }
  // out ends with a line end, which is cut off and put back before the new header, because
  // ClosingHead expects a head without a trailing one. If "coins:5" becomes "coins:500", the
  // length sent goes from 7 to 9.
  return ClosingHead(out.substr(0, out.size() - 2) + "\r\nContent-Length: " + std::to_string(body.size())) +
         body;
}

}  // namespace

MisbehavingProxy::MisbehavingProxy(int backend_port) : backend_port_(backend_port) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 makes the system choose a free port; getsockname below reads back which one.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(listener_);
    throw std::runtime_error("the proxy cannot listen on a loopback port");
  }
  base_url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  // Started last, when the socket already listens, so a client can connect as soon as the
  // constructor returns.
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

MisbehavingProxy::~MisbehavingProxy() {
  stopping_ = true;
  // The acceptor is joined first, so no client or worker can be added during the steps below.
  acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    // Wakes workers blocked on their client. The lock must be released before the joins, since
    // each worker takes it to finish.
    for (int client : clients_)
      shutdown(client, SHUT_RDWR);
  }
  for (std::thread& worker : workers_)
    worker.join();
  close(listener_);
}

void MisbehavingProxy::AddRule(Fault fault, std::string method, std::string path_prefix,
                               std::string body_part, int times) {
  std::lock_guard lock(mutex_);
  rules_.push_back({fault, std::move(method), std::move(path_prefix), std::move(body_part), times, {}, {}});
}

void MisbehavingProxy::AddRewrite(std::string method, std::string path_prefix, std::string from,
                                  std::string to, int times) {
  std::lock_guard lock(mutex_);
  rules_.push_back(
      {Fault::Rewrite, std::move(method), std::move(path_prefix), {}, times, std::move(from), std::move(to)});
}

// Rules are tried in the order they were added and the first that fits is used. A count of 0 means
// used up, a positive one goes down with each match, and a negative one never runs out. With times
// 2, the third such request falls through to later rules.
bool MisbehavingProxy::Match(const std::string& method, const std::string& path, const std::string& body,
                             Rule& taken) {
  std::lock_guard lock(mutex_);
  for (Rule& rule : rules_) {
    if (rule.times == 0 || rule.method != method || path.rfind(rule.path_prefix, 0) != 0) continue;
    if (!rule.body_part.empty() && body.find(rule.body_part) == std::string::npos) continue;
    if (rule.times > 0) --rule.times;
    // A copy, so that Serve can use the rule after the lock is released while AddRule may be
    // growing the vector.
    taken = rule;
    return true;
  }
  return false;
}

void MisbehavingProxy::AcceptLoop() {
  while (!stopping_) {
    if (!Readable(listener_)) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    // The client is listed before its worker starts, so the worker always finds it there to remove
    // at its end.
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
    workers_.emplace_back([this, client] { Serve(client); });
  }
}

void MisbehavingProxy::Serve(int client) {
  std::string head, body;
  if (ReadRequest(client, stopping_, head, body)) {
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::string method = line.substr(0, line.find(' '));
    const std::size_t pathStart = method.size() + 1;
    // For "GET /x?y=1 HTTP/1.1", pathStart is 4 and the next space is at 10, giving "/x?y=1"; a
    // rule's path prefix is thus compared with the query included.
    const std::string path = line.substr(pathStart, line.find(' ', pathStart) - pathStart);
    Rule rule{Fault::None, {}, {}, {}, 0, {}, {}};
    const bool matched = Match(method, path, body, rule);
    if (matched && rule.fault == Fault::Hang) {
      // The backend is never asked here, so a hung request has no effect on its data. Anything
      // more the client sends is read and dropped until it closes or the proxy stops.
      ++hung_;
      char byte;
      while (!stopping_) {
        if (Readable(client) && recv(client, &byte, 1, 0) <= 0) break;  // the client gave up
      }
    } else {
      std::string answer = AskBackend(backend_port_, ClosingHead(head) + body);
      const std::size_t headEnd = answer.find("\r\n\r\n");
      if (matched && rule.fault == Fault::Rewrite && headEnd != std::string::npos) {
        ++rewritten_;
        answer = RewrittenAnswer(answer.substr(0, headEnd), answer.substr(headEnd + 4), rule.from, rule.to);
        SendAll(client, answer);
      } else if (matched && rule.fault == Fault::CutAnswer && headEnd != std::string::npos) {
        // The backend has handled it; the client sees the head and half the body, then the cut.
        ++cut_;
        // The head still promises the full length, so the client can tell that the body is short:
        // of 100 body bytes it gets 50.
        SendAll(client, answer.substr(0, headEnd + 4 + (answer.size() - headEnd - 4) / 2));
      } else {
        // Also reached when a rule matched but the backend gave no complete head; whatever came is
        // then sent unchanged and counted as passed.
        if (headEnd != std::string::npos)
          answer = ClosingHead(answer.substr(0, headEnd)) + answer.substr(headEnd + 4);
        ++passed_;
        SendAll(client, answer);
      }
    }
  }
  // Removal and close happen under one lock, so the destructor cannot shut down a descriptor
  // number that has been closed and given to something else.
  std::lock_guard lock(mutex_);
  clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
  close(client);
}

}  // namespace test_support
