// Backend nodes on one PostgreSQL server behind HAProxy, against one node on an SQLite file behind
// the same HAProxy configuration, all in one run on this machine: coin joins and profile reads
// (/authenticate/me) per second through HAProxy for 1, 2 and 4 nodes on PostgreSQL and for the one
// SQLite node, driven by wrk. Each round runs every target once per request, in an order that
// turns every round, so the reference and the nodes see the same moments of a shared machine; the
// figures are medians over the rounds of each run and of its ratios to the SQLite node and to one
// PostgreSQL node of the same round. PostgreSQL runs as a process of this program (initdb into a
// temporary folder, its own loopback port), never the system's.
//   build/release/bin/backend_nodes_bench [--seconds S] [--rounds N] [--connections C]
//                                         [--io-threads T] [--db-writers W] [--db-readers R]
//                                         [--players P]
// The last part says how many CPU cores each program kept busy during each run (from /proc), which
// is what tells a run bound by the nodes from one bound by PostgreSQL or by the machine.
#include "node_fleet.h"
#include "process_cpu.h"
#include "support/postgres_process.h"
#include "support/temp_folder.h"
#include "wait_sampler.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace backend_bench {
namespace {

struct Settings {
  int seconds = 5;
  int rounds = 3;
  int connections = 64;
  NodeSettings nodes;
};

Settings ParseSettings(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string name = argv[i];
    const int value = static_cast<int>(std::max(1L, std::strtol(argv[i + 1], nullptr, 10)));
    if (name == "--seconds") settings.seconds = value;
    if (name == "--rounds") settings.rounds = value;
    if (name == "--connections") settings.connections = std::min(value, 200);  // HAProxy's test ceiling
    if (name == "--io-threads") settings.nodes.io_threads = value;
    if (name == "--db-writers") settings.nodes.db_writers = value;
    if (name == "--db-readers") settings.nodes.db_readers = value;
    if (name == "--players") settings.nodes.players = value;
  }
  return settings;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

struct Target {
  std::string name;
  NodeFleet* fleet;
  int nodes;
};

struct Series {
  std::vector<double> rates, p99s, vs_sqlite, vs_one_node;
  std::map<std::string, std::vector<double>> cores;  // CPU cores busy during the run, per program
  std::map<std::string, double> waits;               // PostgreSQL sessions' states, summed shares
  std::uint64_t failures = 0;
};

double ChildrenCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Where the CPU of a run went: the nodes, PostgreSQL's processes, HAProxy and wrk (which has ended
// by then, so it is counted among the children waited for).
std::map<std::string, double> CoresDuring(const std::function<RateFigures()>& run, RateFigures& result,
                                          double seconds) {
  const auto before = DescendantCpuSeconds();
  const double waited_before = ChildrenCpuSeconds();
  result = run();
  const auto spent = CpuSpent(before, DescendantCpuSeconds());
  std::map<std::string, double> cores;
  for (const auto& [name, cpu] : spent) {
    const std::string group = name.rfind("switchback", 0) == 0 ? "nodes" : name;
    if (group == "nodes" || group == "postgres" || group == "haproxy") cores[group] += cpu / seconds;
  }
  cores["wrk"] = (ChildrenCpuSeconds() - waited_before) / seconds;
  return cores;
}

int Main(int argc, char** argv) {
  const Settings settings = ParseSettings(argc, argv);
  // The nodes and their admin commands are the service beside this program.
  setenv("SWITCHBACK_TEST_BIN_DIR", std::filesystem::read_symlink("/proc/self/exe").parent_path().c_str(), 1);
  std::printf(
      "backend_nodes_bench: %d rounds of %d s per target and request, %d connections, %d I/O threads per "
      "node; load average %s\n",
      settings.rounds, settings.seconds, settings.connections, settings.nodes.io_threads,
      LoadAverage().c_str());
  std::fflush(stdout);
  test_support::TempFolder folder;
  test_support::PostgresProcess server;
  NodeFleet sqlite(folder.Path() / "sqlite", (folder.Path() / "backend.sqlite3").string(), 1, {1},
                   settings.nodes);
  NodeFleet postgres(folder.Path() / "postgres", server.Url(), 4, {1, 2, 4}, settings.nodes);
  const std::vector<Target> targets = {
      {"1 node, SQLite", &sqlite, 1},
      {"1 node, PostgreSQL", &postgres, 1},
      {"2 nodes, PostgreSQL", &postgres, 2},
      {"4 nodes, PostgreSQL", &postgres, 4},
  };
  const std::vector<std::string> requests = {"/authenticate/me", "join moving coins"};
  std::map<std::pair<std::string, std::string>, Series> series;  // request, target
  const auto duration = std::chrono::seconds(settings.seconds);
  for (int round = 0; round < settings.rounds; ++round) {
    for (const auto& request : requests) {
      std::map<std::string, RateFigures> results;
      std::map<std::string, std::map<std::string, double>> cores;
      for (std::size_t turn = 0; turn < targets.size(); ++turn) {
        const Target& target = targets[(turn + static_cast<std::size_t>(round)) % targets.size()];
        std::unique_ptr<WaitSampler> sampler;
        if (target.fleet == &postgres) sampler = std::make_unique<WaitSampler>(server.Url());
        cores[target.name] = CoresDuring(
            [&] { return target.fleet->Run(target.nodes, request, settings.connections, duration); },
            results[target.name], settings.seconds);
        if (sampler) {
          for (const auto& [state, share] : sampler->Stop())
            series[{request, target.name}].waits[state] += share / settings.rounds;
        }
      }
      const double reference = results["1 node, SQLite"].requests_per_second;
      const double one_node = results["1 node, PostgreSQL"].requests_per_second;
      for (const auto& target : targets) {
        const RateFigures& result = results[target.name];
        Series& s = series[{request, target.name}];
        s.rates.push_back(result.requests_per_second);
        s.p99s.push_back(result.p99_ms);
        s.vs_sqlite.push_back(reference > 0 ? result.requests_per_second / reference : 0);
        s.vs_one_node.push_back(one_node > 0 ? result.requests_per_second / one_node : 0);
        s.failures += result.failures;
        for (const auto& [group, busy] : cores[target.name])
          s.cores[group].push_back(busy);
      }
      std::fprintf(stderr, "  round %d, %s done (load %s)\n", round + 1, request.c_str(),
                   LoadAverage().c_str());
    }
  }
  for (const auto& request : requests) {
    std::printf("\n%s through HAProxy (medians of the rounds; ratios are taken within each round)\n",
                request.c_str());
    std::printf("%-22s %10s %9s %10s %10s %9s\n", "target", "req/s", "p99 ms", "÷SQLite", "÷1 PG node",
                "failures");
    for (const auto& target : targets) {
      Series& s = series[{request, target.name}];
      std::printf("%-22s %10.0f %9.2f %10.3f %10.3f %9llu\n", target.name.c_str(), Median(s.rates),
                  Median(s.p99s), Median(s.vs_sqlite), Median(s.vs_one_node),
                  static_cast<unsigned long long>(s.failures));
    }
  }
  std::printf("\nCPU cores busy during the runs (medians; the machine has %ld)\n",
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("%-18s %-22s %7s %9s %8s %6s\n", "request", "target", "nodes", "postgres", "haproxy", "wrk");
  for (const auto& request : requests) {
    for (const auto& target : targets) {
      Series& s = series[{request, target.name}];
      std::printf("%-18s %-22s %7.2f %9.2f %8.2f %6.2f\n", request.c_str(), target.name.c_str(),
                  Median(s.cores["nodes"]), Median(s.cores["postgres"]), Median(s.cores["haproxy"]),
                  Median(s.cores["wrk"]));
    }
  }
  std::printf("\nPostgreSQL sessions of the nodes, share of samples in each state (mean of the rounds)\n");
  for (const auto& request : requests) {
    for (const auto& target : targets) {
      const Series& s = series[{request, target.name}];
      if (s.waits.empty()) continue;
      std::vector<std::pair<double, std::string>> ranked;
      for (const auto& [state, share] : s.waits)
        ranked.push_back({share, state});
      std::sort(ranked.rbegin(), ranked.rend());
      std::printf("%-18s %-22s", request.c_str(), target.name.c_str());
      for (std::size_t at = 0; at < ranked.size() && at < 5; ++at)
        std::printf("  %s %.0f%%", ranked[at].second.c_str(), ranked[at].first * 100);
      std::printf("\n");
    }
  }
  std::printf("\nload average at the end: %s\n", LoadAverage().c_str());
  return 0;
}

}  // namespace
}  // namespace backend_bench

int main(int argc, char** argv) {
  try {
    return backend_bench::Main(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "backend_nodes_bench: %s\n", error.what());
    return 1;
  }
}
