// Starts a real HAProxy as a child process in front of backend nodes, with the configuration the
// server package ships as its example (packaging/haproxy/switchback-backend.cfg): the same
// balancing, health checks and retries, with only its addresses moved to free loopback ports (the
// players' port and one server line per node) and its connection ceiling lowered to what a test
// needs.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace test_support {

class HaproxyProcess {
 public:
  // Writes the configuration for the nodes' ports and starts HAProxy; throws std::runtime_error
  // (with its output) when the example cannot be read or HAProxy does not start.
  explicit HaproxyProcess(const std::vector<int>& node_ports);
  ~HaproxyProcess();
  HaproxyProcess(const HaproxyProcess&) = delete;
  HaproxyProcess& operator=(const HaproxyProcess&) = delete;

  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string Log() const;

  // What HAProxy's checks last found for node N (1-based, in the order given): its state ("UP",
  // "DOWN", ...) and the check's outcome ("L7OK" once /health answered 200), from HAProxy's own
  // statistics; empty when HAProxy does not answer.
  struct NodeState {
    std::string status;
    std::string check_status;
  };
  NodeState Node(int number) const;

 private:
  TempFolder folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The example configuration with its addresses replaced, and a statistics socket at `stats_socket`
// for the test to read the checks' findings from (exposed for the test of the rewrite).
std::string ConfigurationForTest(const std::string& example, int port, const std::vector<int>& node_ports,
                                 const std::filesystem::path& stats_socket);

}  // namespace test_support
