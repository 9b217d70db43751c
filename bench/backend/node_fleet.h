// What the nodes benchmark drives: backend nodes on one database (an SQLite file, or a PostgreSQL
// server the benchmark starts for itself), each group of nodes behind an HAProxy of its own with the
// server package's example configuration, and wrk with a Lua script per kind of request.
#pragma once

#include "support/backend_process.h"
#include "support/haproxy_process.h"
#include "wrk_output.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace backend_bench {

struct NodeSettings {
  int io_threads = 2;
  int db_writers = 0;  // 0: the service's default (PostgreSQL only)
  int db_readers = 0;
  int players = 4096;  // with tokens; requests take them in turn
};

class NodeFleet {
 public:
  // `nodes` nodes on `db` (a --db value); one HAProxy in front of the first N nodes for every N in
  // `fronts`; the players written straight into the database.
  NodeFleet(const std::filesystem::path& folder, const std::string& db, int nodes,
            const std::vector<int>& fronts, const NodeSettings& settings);
  ~NodeFleet();

  // "/authenticate/me" or "join moving coins", through the HAProxy in front of `nodes` nodes.
  RateFigures Run(int nodes, const std::string& request, int connections, std::chrono::seconds duration);

 private:
  std::filesystem::path folder_;
  std::vector<std::unique_ptr<test_support::BackendProcess>> nodes_;
  std::map<int, std::unique_ptr<test_support::HaproxyProcess>> fronts_;
  std::string signing_key_;
};

// The next stamp for a run of joins: stamps never repeat in the program, as the service requires.
std::int64_t ReserveStamps(std::int64_t count);

}  // namespace backend_bench
