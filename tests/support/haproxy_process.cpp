#include "support/haproxy_process.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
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

std::string ConfigurationForTest(const std::string& example, int port, const std::vector<int>& node_ports) {
  std::istringstream lines(example);
  std::ostringstream out;
  std::string line;
  bool servers_written = false;
  bool bind_seen = false;
  while (std::getline(lines, line)) {
    const std::string trimmed = Trimmed(line);
    if (trimmed.rfind("bind ", 0) == 0) {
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
    std::ofstream(config) << ConfigurationForTest(example, port_, node_ports);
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

std::string HaproxyProcess::Log() const {
  try {
    return ReadFile(folder_.Path() / "haproxy.log");
  } catch (const std::runtime_error&) {
    return {};
  }
}

}  // namespace test_support
