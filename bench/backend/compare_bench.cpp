// The local backend beside two references, all in one run on this machine: nginx answering a static
// 200 from memory (what HTTP on loopback costs at best here) and the bare server (this project's HTTP
// layer answering a fixed body). Every endpoint is driven by wrk and by the project's own load
// client; each round runs every target once with each tool, so the references and the service see
// the same machine; three rounds, medians, and the ratios to nginx and to the bare server of the same
// round. nginx runs as a process of this program on a loopback port with its configuration in a
// temporary folder. A last part compares the service over 1,000 players with the same service over
// a million players.
//   build/release/bin/backend_compare_bench [--seconds S] [--rounds N] [--players N] [--hold]
//                                           [--before <another build's bin folder>]
// --before adds that build's service and bare server to every round ("before: ..." rows), so two
// builds are compared at the same moments against the same nginx.
//   build/release/bin/backend_compare_bench --metrics-cost [--seconds S] [--rounds N]
// measures only what counting costs: the same build's service without and with --metrics-listen
// (scraped once a second meanwhile, as a Prometheus server would), the two runs of each round in
// turn, the order swapped every round.
#include "compare_targets.h"
#include "load_client.h"
#include "support/backend_process.h"
#include "support/temp_folder.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace backend_bench {
namespace {

const std::string kBefore = "before: ";

struct Settings {
  int seconds = 3;
  int rounds = 3;
  std::int64_t many_players = 1'000'000;
  std::vector<int> connections = {64, 256};
  bool hold = false;  // --hold: start everything, print where it is, wait for standard input to end
  bool metrics_cost = false;
  std::string before;  // --before: the bin folder of a build to measure beside this one
};

Settings ParseSettings(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--hold") settings.hold = true;
    if (std::string(argv[i]) == "--metrics-cost") settings.metrics_cost = true;
  }
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string name = argv[i];
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (name == "--seconds") settings.seconds = static_cast<int>(std::max(1L, value));
    if (name == "--rounds") settings.rounds = static_cast<int>(std::max(1L, value));
    if (name == "--players") settings.many_players = std::max(2000L, value);
    if (name == "--before") settings.before = argv[i + 1];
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

// Every figure of one target and tool over the rounds.
struct Series {
  std::vector<double> rates, p99s, vs_nginx, vs_bare;
  std::uint64_t failures = 0;
};

using Key = std::pair<std::string, std::string>;  // target, tool

void PrintTable(int connections, const std::vector<std::string>& targets, std::map<Key, Series>& series) {
  std::printf("\n%d connections (medians of the rounds; ratios are taken within each round)\n", connections);
  std::printf("%-28s %-5s %10s %9s %9s %9s %9s\n", "target", "tool", "req/s", "p99 ms", "÷nginx", "÷bare",
              "failures");
  for (const char* tool : {"wrk", "own"}) {
    for (const auto& target : targets) {
      auto& s = series[{target, tool}];
      std::printf("%-28s %-5s %10.0f %9.2f %9.3f %9.3f %9llu\n", target.c_str(), tool, Median(s.rates),
                  Median(s.p99s), Median(s.vs_nginx), Median(s.vs_bare),
                  static_cast<unsigned long long>(s.failures));
    }
  }
}

size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

// One GET /metrics; true on a 200.
bool ScrapeOnce(int port) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/metrics";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
  long status = 0;
  const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
  curl_easy_cleanup(curl);
  return ok;
}

// The port after "metrics on http://HOST:" in the service's log, or 0.
int MetricsPort(const std::string& log) {
  const std::string mark = "metrics on http://127.0.0.1:";
  const auto at = log.find(mark);
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + mark.size());
}

int MetricsCost(const Settings& settings) {
  test_support::TempFolder folder;
  Fleet off(folder.Path() / "off", 1000, false, false);
  Fleet on(folder.Path() / "on", 1000, false, false, {}, {"--metrics-listen", "0"});
  const int port = MetricsPort(on.ServiceLog());
  if (port == 0) {
    std::fprintf(stderr, "the service with metrics did not say where they are\n");
    return 1;
  }
  // A scraper beside the load, once a second, as Prometheus would.
  std::atomic<bool> stop{false};
  std::atomic<int> scrapes{0};
  std::thread scraper([&] {
    while (!stop.load()) {
      if (ScrapeOnce(port)) ++scrapes;
      for (int i = 0; i < 10 && !stop.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const auto duration = std::chrono::seconds(settings.seconds);
  std::printf("%-20s %5s %12s %12s %9s %9s\n", "target", "conns", "off req/s", "on req/s", "on÷off",
              "spread");
  for (const std::string target : {"/health", "/authenticate/me", "join coin 0"}) {
    for (const int connections : settings.connections) {
      std::vector<double> offs, ons, ratios;
      for (int round = 0; round < settings.rounds; ++round) {
        double a = 0;
        double b = 0;
        if (round % 2 == 0) {
          a = off.RunWrk(target, connections, duration).requests_per_second;
          b = on.RunWrk(target, connections, duration).requests_per_second;
        } else {
          b = on.RunWrk(target, connections, duration).requests_per_second;
          a = off.RunWrk(target, connections, duration).requests_per_second;
        }
        offs.push_back(a);
        ons.push_back(b);
        ratios.push_back(a > 0 ? b / a : 0);
      }
      const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
      std::printf("%-20s %5d %12.0f %12.0f %9.3f %4.3f-%4.3f\n", target.c_str(), connections, Median(offs),
                  Median(ons), Median(ratios), *low, *high);
      std::fflush(stdout);
    }
  }
  stop = true;
  scraper.join();
  std::printf("scrapes during the runs: %d; load average at the end: %s\n", scrapes.load(),
              LoadAverage().c_str());
  return 0;
}

int Main(int argc, char** argv) {
  const Settings settings = ParseSettings(argc, argv);
  if (settings.metrics_cost) return MetricsCost(settings);
  std::printf("backend_compare_bench: %d rounds of %d s per target and tool; load average %s\n",
              settings.rounds, settings.seconds, LoadAverage().c_str());
  test_support::TempFolder folder;
  Fleet fleet(folder.Path(), 1000, true, true);
  std::unique_ptr<Fleet> before;
  if (!settings.before.empty())
    before = std::make_unique<Fleet>(folder.Path() / "before", 1000, false, true, settings.before);
  if (settings.hold) {
    // For profiling by hand: the servers stay up, with wrk's scripts in the folder printed here.
    std::printf("holding: folder %s\n%s", folder.Path().c_str(), fleet.Describe().c_str());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  const std::vector<std::string> service_targets = {"bare server", "/health", "/authenticate/me",
                                                    "join coin 0", "join moving coins"};
  std::vector<std::string> targets = {"nginx static"};
  targets.insert(targets.end(), service_targets.begin(), service_targets.end());
  if (before) {
    for (const auto& target : service_targets)
      targets.push_back(kBefore + target);
  }
  const auto duration = std::chrono::seconds(settings.seconds);
  for (const int connections : settings.connections) {
    std::map<Key, Series> series;
    for (int round = 0; round < settings.rounds; ++round) {
      for (const bool use_wrk : {true, false}) {
        const std::string tool = use_wrk ? "wrk" : "own";
        std::map<std::string, RateFigures> results;
        for (const auto& target : targets) {
          const bool old = target.rfind(kBefore, 0) == 0;
          Fleet& driven = old ? *before : fleet;
          const std::string name = old ? target.substr(kBefore.size()) : target;
          results[target] = use_wrk ? driven.RunWrk(name, connections, duration)
                                    : driven.RunOwn(name, connections, duration);
        }
        const double nginx = results["nginx static"].requests_per_second;
        for (const auto& target : targets) {
          const bool old = target.rfind(kBefore, 0) == 0;
          const double bare = results[old ? kBefore + "bare server" : "bare server"].requests_per_second;
          auto& s = series[{target, tool}];
          const auto& r = results[target];
          s.rates.push_back(r.requests_per_second);
          s.p99s.push_back(r.p99_ms);
          s.vs_nginx.push_back(nginx > 0 ? r.requests_per_second / nginx : 0);
          s.vs_bare.push_back(bare > 0 ? r.requests_per_second / bare : 0);
          s.failures += r.failures;
        }
        std::fprintf(stderr, "  %d connections, round %d, %s done (load %s)\n", connections, round + 1,
                     tool.c_str(), LoadAverage().c_str());
      }
    }
    PrintTable(connections, targets, series);
    for (const char* tool : {"wrk", "own"}) {
      const double me = Median(series[{"/authenticate/me", tool}].rates);
      const double moving = Median(series[{"join moving coins", tool}].rates);
      std::printf("%-5s join moving coins ÷ /authenticate/me: %.3f\n", tool, me > 0 ? moving / me : 0);
    }
  }

  // The same requests against a service whose tables hold many players: the cost per request
  // should not depend on how many players there are.
  std::printf("\nplayers: 1,000 against %lld (wrk, 64 connections, medians of the rounds)\n",
              static_cast<long long>(settings.many_players));
  Fleet many(folder.Path() / "many", settings.many_players, false, false);
  std::printf("%-28s %12s %12s %9s\n", "target", "1k req/s", "many req/s", "many÷1k");
  for (const std::string target : {"/authenticate/me", "join moving coins"}) {
    std::vector<double> few_rates, many_rates, ratios;
    for (int round = 0; round < settings.rounds; ++round) {
      const double few = fleet.RunWrk(target, 64, duration).requests_per_second;
      const double lots = many.RunWrk(target, 64, duration).requests_per_second;
      few_rates.push_back(few);
      many_rates.push_back(lots);
      ratios.push_back(few > 0 ? lots / few : 0);
    }
    std::printf("%-28s %12.0f %12.0f %9.3f\n", target.c_str(), Median(few_rates), Median(many_rates),
                Median(ratios));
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
    std::fprintf(stderr, "backend_compare_bench: %s\n", error.what());
    return 1;
  }
}
