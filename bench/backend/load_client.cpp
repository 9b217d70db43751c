/*
 * Puts a server under closed-loop load and measures it: each connection sends its next request as
 * soon as the last answer is complete. RunLoad splits the connections among threads, and each
 * thread runs Drive with its own epoll set and its own result, which are merged after the join.
 * The request maker is shared by these threads, so it must bear concurrent calls. ChildServer
 * supplies a server to measure by starting a program and reading its port from what it prints.
 */
#include "load_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace backend_bench {
namespace {

using SteadyClock = std::chrono::steady_clock;

// in holds received bytes not yet used up, possibly part of an answer; fd is -1 when the
// connection failed or was closed.
struct Connection {
  int fd = -1;
  int index = 0;
  std::string in;
  SteadyClock::time_point sent_at;
};

}  // namespace

// The caller owns the returned descriptor; -1 means no connection. The socket stays blocking,
// which SendAll relies on to wait for buffer space.
int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const int one = 1;
  // Without this, small requests could be held back to be merged with later ones, which would
  // distort the latency.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

namespace {

// send may accept only part of the bytes, so it repeats from the offset. MSG_NOSIGNAL turns a
// closed peer into an error return instead of a signal that ends the program.
bool SendAll(int fd, const std::string& bytes) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    const ssize_t sent = send(fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    offset += static_cast<std::size_t>(sent);
  }
  return true;
}

// The length of the first complete answer in text, or 0 while it is incomplete; status receives its code.
std::size_t CompleteAnswer(const std::string& text, int& status) {
  const auto head_end = text.find("\r\n\r\n");
  if (head_end == std::string::npos) return 0;
  std::size_t body = 0;
  const auto length = text.find("Content-Length: ");
  // A match past the header's end belongs to the body and is ignored. 16 is the length of
  // "Content-Length: "; an answer without that header counts as having no body.
  if (length != std::string::npos && length < head_end)
    body = std::strtoul(text.c_str() + length + 16, nullptr, 10);
  // With the blank line found at 60 and a body of 35 bytes, the answer is complete at 60 + 4 + 35
  // = 99 bytes.
  if (text.size() < head_end + 4 + body) return 0;
  // The code follows "HTTP/1.1 ", which is 9 characters long.
  status = std::atoi(text.c_str() + 9);
  return head_end + 4 + body;
}

struct ThreadResult {
  std::vector<double> latencies_ms;
  std::uint64_t failures = 0;
};

void Drive(int port, int first_index, int count, SteadyClock::time_point end, const RequestMaker& make,
           ThreadResult& result) {
  const int epoll = epoll_create1(EPOLL_CLOEXEC);
  std::vector<Connection> connections(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    auto& connection = connections[static_cast<std::size_t>(i)];
    connection.index = first_index + i;
    connection.fd = ConnectLoopback(port);
    // Counted as one failure; the connection then stays out of the whole run.
    if (connection.fd < 0) {
      ++result.failures;
      continue;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u32 = static_cast<std::uint32_t>(i);
    epoll_ctl(epoll, EPOLL_CTL_ADD, connection.fd, &event);
    connection.sent_at = SteadyClock::now();
    if (!SendAll(connection.fd, make(connection.index))) ++result.failures;
  }
  std::vector<epoll_event> events(static_cast<std::size_t>(count));
  char buffer[65536];
  while (SteadyClock::now() < end) {
    // The 20 ms limit makes the loop check the end time even when no answers arrive.
    const int ready = epoll_wait(epoll, events.data(), count, 20);
    for (int e = 0; e < ready; ++e) {
      auto& connection = connections[events[static_cast<std::size_t>(e)].data.u32];
      // One read per event is enough: epoll reports the socket again while data remains.
      const ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
      // A connection the server closes is not reopened, so the rest of the run goes on with one
      // fewer.
      if (got <= 0) {
        ++result.failures;
        epoll_ctl(epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
        close(connection.fd);
        connection.fd = -1;
        continue;
      }
      connection.in.append(buffer, static_cast<std::size_t>(got));
      int status = 0;
      const std::size_t length = CompleteAnswer(connection.in, status);
      if (length == 0) continue;
      const auto now = SteadyClock::now();
      // An answer that arrives after the end is dropped, so it adds neither a latency nor a
      // failure.
      if (now >= end) break;
      connection.in.erase(0, length);
      result.latencies_ms.push_back(
          std::chrono::duration<double, std::milli>(now - connection.sent_at).count());
      // Such an answer is a failure but still counts in the latencies and the request rate.
      if (status < 200 || status >= 300) ++result.failures;
      // Set before the next request is built, so the time make takes is included in the latency.
      connection.sent_at = now;
      if (!SendAll(connection.fd, make(connection.index))) ++result.failures;
    }
  }
  for (auto& connection : connections) {
    if (connection.fd >= 0) close(connection.fd);
  }
  close(epoll);
}

}  // namespace

LoadResult RunLoad(int port, int connections, std::chrono::milliseconds duration, const RequestMaker& make,
                   int threads) {
  // No more threads than connections, so none is left with an empty share.
  threads = std::max(1, std::min(threads, connections));
  const auto start = SteadyClock::now();
  const auto end = start + duration;
  std::vector<ThreadResult> results(static_cast<std::size_t>(threads));
  std::vector<std::thread> workers;
  int first = 0;
  for (int t = 0; t < threads; ++t) {
    // The remainder goes to the first threads: 10 connections on 4 threads give 3, 3, 2 and 2,
    // starting at indexes 0, 3, 6 and 8.
    const int count = connections / threads + (t < connections % threads ? 1 : 0);
    // first, count and t are copied because they change or end with each pass; the rest is
    // captured by reference and outlives the threads, which are joined below.
    workers.emplace_back(
        [&, first, count, t] { Drive(port, first, count, end, make, results[static_cast<std::size_t>(t)]); });
    first += count;
  }
  for (auto& worker : workers)
    worker.join();
  // The time really taken, connecting included, rather than the requested duration.
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  std::vector<double> latencies;
  LoadResult load;
  for (auto& result : results) {
    latencies.insert(latencies.end(), result.latencies_ms.begin(), result.latencies_ms.end());
    load.failures += result.failures;
  }
  std::sort(latencies.begin(), latencies.end());
  load.answers = latencies.size();
  load.requests_per_second = static_cast<double>(latencies.size()) / seconds;
  if (!latencies.empty()) {
    load.p50_ms = latencies[latencies.size() / 2];
    // With 200 latencies, p50 is the one at index 100 and p99 the one at 198.
    load.p99_ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  }
  return load;
}

ChildServer::ChildServer(const std::string& program, const std::string& argument) {
  int pipe_fds[2];
  // Close-on-exec keeps the pipe's own ends out of the child; the copy made onto its standard
  // output stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  std::vector<std::string> args = {program};
  if (!argument.empty()) args.push_back(argument);
  // These pointers lead into args, so args must not change after this.
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int error = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end closed, a child that exits early shows up as end of file in the
  // loop below.
  close(pipe_fds[1]);
  if (error != 0) {
    close(pipe_fds[0]);
    throw std::runtime_error("cannot start " + program);
  }
  std::string line;
  pollfd ready{pipe_fds[0], POLLIN, 0};
  // Reads until a whole line is there, waiting at most 10 seconds for each piece, so the port
  // number is not cut short.
  while (line.find('\n') == std::string::npos && poll(&ready, 1, 10'000) > 0) {
    char buffer[128];
    const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_fds[0]);
  const auto colon = line.rfind(':');
  if (colon == std::string::npos) throw std::runtime_error(program + " did not start");
  port_ = std::atoi(line.c_str() + colon + 1);
}

ChildServer::~ChildServer() {
  // kill with 0 or a negative id would signal a group of processes. waitpid then blocks until the
  // child has ended, so no zombie remains.
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

}  // namespace backend_bench
