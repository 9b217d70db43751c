// What the comparison benchmark drives: nginx with a static answer, the bare server and the backend
// with players and tokens, each reachable by wrk (with a Lua script per kind of request) and by the
// project's own load client.
#pragma once

#include "load_client.h"
#include "support/backend_process.h"
#include "wrk_output.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace backend_bench {

// nginx as a process of the benchmark: its own configuration, logs and pid file in `folder`, a free
// loopback port, as many workers as the service has I/O threads. Never the system's service.
class NginxProcess {
 public:
  NginxProcess(const std::filesystem::path& folder, int workers);
  ~NginxProcess();
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class Fleet {
 public:
  // The backend with `players` players (tokens for the first few), with nginx and the bare server
  // beside it when asked; the service and the bare server from `bin_dir` (empty: this program's
  // folder), so that another build can be measured in the same run.
  // extra_serve_args go to the service's serve command (--metrics-listen for the metrics' cost).
  Fleet(const std::filesystem::path& folder, std::int64_t players, bool with_nginx, bool with_bare,
        const std::filesystem::path& bin_dir = {}, const std::vector<std::string>& extra_serve_args = {});
  ~Fleet();

  // target: "nginx static", "bare server", "/health", "/authenticate/me", "join coin 0",
  // "join moving coins".
  RateFigures RunWrk(const std::string& target, int connections, std::chrono::seconds duration);
  RateFigures RunOwn(const std::string& target, int connections, std::chrono::seconds duration);
  // The ports of the servers, one a line.
  std::string Describe() const;
  std::string ServiceLog() const { return backend_->ServiceLog(); }

 private:
  std::string Script(const std::string& target) const;
  int PortOf(const std::string& target) const;
  std::string NextStamp();

  std::filesystem::path folder_;
  std::unique_ptr<NginxProcess> nginx_;
  std::unique_ptr<ChildServer> bare_;
  std::unique_ptr<test_support::BackendProcess> backend_;
  std::vector<std::string> tokens_;
  std::int64_t stamp_ = 0;
};

}  // namespace backend_bench
