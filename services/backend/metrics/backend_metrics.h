// What the backend counts for its operators. One set per process: the HTTP layer and the writer
// count into it from their own threads with one-line calls, and nothing is counted until Enable()
// (a service started without --metrics-listen pays one predictable branch per event).
//
// Labels stay bounded: a request is counted by its route's template ("/game/join/{}"), never by
// its path, and by its status; refusals by a fixed list of reasons.
#pragma once

#include "services/common/metrics/metric_set.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace backend {

enum class RefusalReason {
  kHeaderTooLarge,
  kTooManyHeaders,
  kBodyTooLarge,
  kMalformed,
  kConnectionLimit,
};
inline constexpr std::size_t kRefusalReasons = 5;

class BackendMetrics {
 public:
  BackendMetrics();

  void Enable() { enabled_.store(true, std::memory_order_relaxed); }
  // For the benchmark's reference runs; the service never turns counting off once on.
  void Disable() { enabled_.store(false, std::memory_order_relaxed); }
  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  const std::shared_ptr<services::metrics::MetricSet>& Set() const { return set_; }

  // The router's routes, in order, by template; route index -1 is a path no route matched.
  void SetRoutes(const std::vector<std::string>& templates);

  void Answered(int route, int status, std::chrono::steady_clock::duration took);
  void Refused(RefusalReason reason);
  void ConnectionOpened();
  void ConnectionClosed();
  // The writer: one group commit, its writes, how long it took, and its writes' database failures.
  void Committed(std::size_t writes, std::chrono::steady_clock::duration took, std::size_t busy_failures,
                 std::size_t storage_failures);
  void WritesQueued(std::int64_t change);
  void SetReady(bool ready);

 private:
  static constexpr int kStatusSlots = 500;  // 100..599
  struct Route {
    std::string label;
    services::metrics::Histogram* latency = nullptr;
    std::array<std::atomic<services::metrics::Counter*>, kStatusSlots> by_status{};
  };
  services::metrics::Counter& RequestCounter(Route& route, int status);

  std::atomic<bool> enabled_{false};
  std::shared_ptr<services::metrics::MetricSet> set_;
  std::mutex routes_mutex_;                     // taken when a route meets a status for the first time
  std::vector<std::unique_ptr<Route>> routes_;  // [0] is the unmatched path
  std::array<services::metrics::Counter*, kRefusalReasons> refused_{};
  services::metrics::Gauge* connections_ = nullptr;
  services::metrics::Counter* connections_total_ = nullptr;
  services::metrics::Counter* commits_ = nullptr;
  services::metrics::Counter* committed_writes_ = nullptr;
  services::metrics::Histogram* commit_batch_ = nullptr;
  services::metrics::Histogram* commit_latency_ = nullptr;
  services::metrics::Counter* database_busy_ = nullptr;
  services::metrics::Counter* database_failed_ = nullptr;
  services::metrics::Gauge* write_queue_ = nullptr;
  services::metrics::Gauge* ready_ = nullptr;
};

// The process's set.
BackendMetrics& Metrics();

}  // namespace backend
