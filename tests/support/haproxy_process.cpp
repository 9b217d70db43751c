#include "support/haproxy_process.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/child_process.h"
#include "support/loopback_port.h"

namespace test_support {
namespace {

#if !defined(SWITCHBACK_HAPROXY_EXAMPLE) || !defined(SWITCHBACK_HAPROXY)
#error "the build names haproxy and the example configuration"
#endif

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Trimmed(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace

std::string ConfigurationForTest(const std::string& example, int port, const std::vector<int>& node_ports,
                                 const std::filesystem::path& stats_socket) {
  std::istringstream lines(example);
  std::ostringstream out;
  std::string line;
  bool servers_written = false;
  bool bind_seen = false;
  while (std::getline(lines, line)) {
    const std::string trimmed = Trimmed(line);
    if (line == "global") {
      out << line << "\n  stats socket " << stats_socket.string() << " mode 600 level user\n";
    } else if (trimmed.rfind("bind ", 0) == 0) {
      out << "  bind 127.0.0.1:" << port << "\n";
      bind_seen = true;
    } else if (trimmed.rfind("server ", 0) == 0) {
      if (servers_written) continue;
      for (std::size_t node = 0; node < node_ports.size(); ++node)
        out << "  server node" << node + 1 << " 127.0.0.1:" << node_ports[node] << "\n";
      servers_written = true;
    } else if (trimmed.rfind("maxconn ", 0) == 0 && line.rfind("  maxconn", 0) == 0) {
      out << "  maxconn 256\n";  // global ceiling: the descriptors a test may have
    } else if (trimmed.rfind("log stdout", 0) == 0) {
      out << "  log stderr format raw local0\n";
    } else {
      out << line << "\n";
    }
  }
  if (!bind_seen || !servers_written) throw std::runtime_error("the example has no bind or server line");
  return out.str();
}

HaproxyProcess::HaproxyProcess(const std::vector<int>& node_ports) {
  const std::string example = ReadFile(SWITCHBACK_HAPROXY_EXAMPLE);
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreeLoopbackPort();
    const auto config = folder_.Path() / "haproxy.cfg";
    std::ofstream(config) << ConfigurationForTest(example, port_, node_ports, folder_.Path() / "stats.sock");
    // -db: stay in the foreground, as a child of the test.
    pid_ = StartWithOutput(SWITCHBACK_HAPROXY, {"-db", "-f", config.string()}, {},
                           folder_.Path() / "haproxy.log");
    if (pid_ <= 0) throw std::runtime_error("cannot start haproxy (is the haproxy package installed?)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (AcceptsConnections(port_)) return;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  throw std::runtime_error("haproxy did not start:\n" + Log());
}

HaproxyProcess::~HaproxyProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

HaproxyProcess::NodeState HaproxyProcess::Node(int number) const {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return {};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = (folder_.Path() / "stats.sock").string();
  if (path.size() >= sizeof(address.sun_path)) {
    close(fd);
    return {};
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  std::string table;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    const std::string command = "show stat\n";
    if (write(fd, command.data(), command.size()) == static_cast<ssize_t>(command.size())) {
      char buffer[4096];
      ssize_t got = 0;
      while ((got = read(fd, buffer, sizeof(buffer))) > 0)
        table.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  // CSV: a "# pxname,svname,..." header naming the columns, then one line per proxy and server.
  std::istringstream lines(table);
  std::string line;
  std::vector<std::string> header;
  const auto split = [](const std::string& text) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(text);
    while (std::getline(in, cell, ','))
      cells.push_back(cell);
    return cells;
  };
  const std::string name = "node" + std::to_string(number);
  while (std::getline(lines, line)) {
    if (line.rfind("# ", 0) == 0) {
      header = split(line.substr(2));
      continue;
    }
    const auto cells = split(line);
    if (cells.size() < 2 || cells[1] != name) continue;
    NodeState state;
    for (std::size_t column = 0; column < header.size() && column < cells.size(); ++column) {
      if (header[column] == "status") state.status = cells[column];
      if (header[column] == "check_status") state.check_status = cells[column];
    }
    return state;
  }
  return {};
}

std::string HaproxyProcess::Log() const {
  try {
    return ReadFile(folder_.Path() / "haproxy.log");
  } catch (const std::runtime_error&) {
    return {};
  }
}

}  // namespace test_support
