/*
 * Gives the benchmarks a server address, a token and a label for the results. ProfilePeer chooses
 * between the backend and the in-process server, and SilentPort stands apart as a port where
 * answers never come. Each server or socket hangs on a function-local static, so the first caller
 * pays for the start and later callers get the same one.
 */
#include "bench_peers.h"

#include "support/backend_process.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

namespace api_bench {
namespace {

std::filesystem::path ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

struct InProcessServer {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  InProcessServer() {
    // httplib closes a kept-alive connection after a set number of requests; a limit this high
    // keeps reconnects out of the measured time.
    server.set_keep_alive_max_count(1'000'000);
    server.set_tcp_nodelay(true);
    server.Get("/authenticate/me", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"success":true,"message":"","user":{"id":1,"coin":"100","games":[]},)"
                    R"("tokens":{"access_token":"a","refresh_token":"r"}})",
                    "application/json");
    });
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
};

}  // namespace

const Peer& InProcessPeer() {
  static const Peer peer = [] {
    Peer p;
    // Destroying the struct would destroy a joinable std::thread, which ends the program, so the
    // pointer is never deleted.
    static InProcessServer* server = new InProcessServer();  // lives until the process ends
    p.base_url = "http://127.0.0.1:" + std::to_string(server->port);
    p.token = "bench";
    p.kind = "in-process httplib server";
    return p;
  }();
  return peer;
}

const Peer& ProfilePeer(PeerKind kind) {
  if (kind == PeerKind::InProcess) return InProcessPeer();
  static const Peer peer = [] {
    Peer p;
    if (std::filesystem::exists(ProgramFolder() / "switchback-backend")) {
      // Set before the BackendProcess is made; the final 0 keeps a value the environment already
      // has.
      setenv("SWITCHBACK_TEST_BIN_DIR", ProgramFolder().c_str(), 0);
      static test_support::BackendProcess backend;
      const auto id = backend.AddUser();
      backend.AddCoins(id, "100");
      p.base_url = backend.BaseUrl();
      p.token = backend.Token(id);
      p.kind = "local backend service";
    } else {
      std::cerr << "switchback-backend not found beside the benchmark; using the in-process server\n";
      p = InProcessPeer();
    }
    return p;
  }();
  return peer;
}

int SilentPort() {
  static const int port = [] {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed sin_port lets the kernel pick a free port, which getsockname reads back below.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 1024);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return static_cast<int>(ntohs(address.sin_port));  // the socket stays open until the process ends
  }();
  return port;
}

}  // namespace api_bench
