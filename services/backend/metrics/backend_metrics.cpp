/*
 * Registers the backend's metrics and updates them as events are reported. The constructor creates
 * the fixed counters, gauges and histograms in the shared set and keeps raw pointers to them, so
 * an event costs a flag check and an update rather than a lookup by name. Per-route entries come
 * later from SetRoutes, and a route's counter for a status is created the first time that status
 * is answered. SetRoutes belongs before the first counted request, because Answered reads the
 * route list without taking the lock.
 */
#include "services/backend/metrics/backend_metrics.h"

namespace backend {
namespace {

using services::metrics::Labels;

// The labels stand in the order of RefusalReason, whose value is the index here. A new reason
// needs its label at the same position and a larger kRefusalReasons; otherwise refusals are
// counted under the wrong name or index past the array.
const char* ReasonLabel(std::size_t reason) {
  static constexpr std::array<const char*, kRefusalReasons> kLabels = {
      "header_too_large", "too_many_headers", "body_too_large", "malformed", "connection_limit"};
  return kLabels[reason];
}

}  // namespace

// The pointers stored here are borrowed from the set, which set_ keeps alive as long as this
// object lives.
BackendMetrics::BackendMetrics() : set_(std::make_shared<services::metrics::MetricSet>()) {
  auto& set = *set_;
  for (std::size_t reason = 0; reason < kRefusalReasons; ++reason) {
    refused_[reason] =
        &set.AddCounter("switchback_backend_refused_requests_total",
                        "Requests and connections refused before a handler saw them, by reason",
                        {{"reason", ReasonLabel(reason)}});
  }
  connections_ = &set.AddGauge("switchback_backend_open_connections", "Client connections open now");
  connections_total_ =
      &set.AddCounter("switchback_backend_connections_total", "Client connections accepted since the start");
  commits_ = &set.AddCounter("switchback_backend_commits_total", "Group commits of the writer");
  committed_writes_ =
      &set.AddCounter("switchback_backend_committed_writes_total", "Writes that went through a group commit");
  commit_batch_ = &set.AddHistogram("switchback_backend_commit_batch_writes", "Writes that shared one commit",
                                    {}, services::metrics::BatchSizeBounds(), 1);
  commit_latency_ = &set.AddHistogram("switchback_backend_commit_duration_seconds",
                                      "Time a group commit took, its writes and the sync", {},
                                      services::metrics::LatencyBounds());
  // This counter and the next share one metric name and differ only in the kind label, so the two
  // kinds of failure can be read apart or summed.
  database_busy_ = &set.AddCounter("switchback_backend_database_errors_total",
                                   "Writes that failed in the database, by kind", {{"kind", "busy"}});
  database_failed_ = &set.AddCounter("switchback_backend_database_errors_total",
                                     "Writes that failed in the database, by kind", {{"kind", "storage"}});
  write_queue_ = &set.AddGauge("switchback_backend_write_queue_depth",
                               "Writes queued for the writer or in its commit now");
  ready_ = &set.AddGauge("switchback_backend_ready",
                         "1 while the service takes new requests, 0 while it drains to stop");
  // Slot 0 exists from the start, so unmatched paths can be counted even before SetRoutes. Its
  // latency stays null until then, which is why Answered checks that pointer.
  routes_.push_back(std::make_unique<Route>());
  routes_[0]->label = "unmatched";
}

void BackendMetrics::SetRoutes(const std::vector<std::string>& templates) {
  std::lock_guard lock(routes_mutex_);
  // Keeps only the unmatched entry, so a second call replaces the earlier templates instead of
  // appending to them. Dropping the others destroys their Route objects, and no thread may still
  // be counting into those.
  routes_.resize(1);
  for (const auto& label : templates) {
    // Each Route is held by pointer because its array of atomics can be neither copied nor moved,
    // which a growing vector would otherwise need.
    auto route = std::make_unique<Route>();
    route->label = label;
    routes_.push_back(std::move(route));
  }
  // Starts from slot 0, so the unmatched entry gets its histogram here along with the templates.
  for (auto& route : routes_) {
    route->latency = &set_->AddHistogram("switchback_backend_request_duration_seconds",
                                         "Time from a request's last byte to its answer, by route",
                                         {{"route", route->label}}, services::metrics::LatencyBounds());
  }
}

// Expects a status from 100 to 599, which Answered ensures: 404 uses slot 304, and 599 uses the
// last one, 499.
services::metrics::Counter& BackendMetrics::RequestCounter(Route& route, int status) {
  auto& slot = route.by_status[static_cast<std::size_t>(status - 100)];
  // This acquire load pairs with the release store below: a thread that sees the pointer also sees
  // the counter behind it fully built.
  if (auto* counter = slot.load(std::memory_order_acquire)) return *counter;
  // First time this route answers this status: registered once, then read without the lock.
  std::lock_guard lock(routes_mutex_);
  auto& counter =
      set_->AddCounter("switchback_backend_requests_total", "Requests answered, by route and status",
                       {{"route", route.label}, {"status", std::to_string(status)}});
  slot.store(&counter, std::memory_order_release);
  return counter;
}

void BackendMetrics::Answered(int route, int status, std::chrono::steady_clock::duration took) {
  if (!Enabled()) return;
  // Shifts the router's index by one to make room for the unmatched entry: -1 becomes 0 and route
  // 3 becomes 4. Anything below -1 turns into a huge unsigned value, which the next check drops.
  const auto index = static_cast<std::size_t>(route + 1);
  if (index >= routes_.size()) return;
  Route& counted = *routes_[index];
  // A status outside the slots is counted as 599 rather than indexing beyond the array.
  if (status < 100 || status > 599) status = 599;
  RequestCounter(counted, status).Add();
  if (counted.latency != nullptr) counted.latency->Observe(std::chrono::duration<double>(took).count());
}

void BackendMetrics::Refused(RefusalReason reason) {
  if (!Enabled()) return;
  refused_[static_cast<std::size_t>(reason)]->Add();
}

void BackendMetrics::ConnectionOpened() {
  if (!Enabled()) return;
  connections_->Add(1);
  connections_total_->Add();
}

// The gauge moves by differences, so an opening and its closing must both be counted; if counting
// is switched on or off in between, the gauge stays off by one.
void BackendMetrics::ConnectionClosed() {
  if (!Enabled()) return;
  connections_->Add(-1);
}

void BackendMetrics::Committed(std::size_t writes, std::chrono::steady_clock::duration took,
                               std::size_t busy_failures, std::size_t storage_failures) {
  if (!Enabled()) return;
  commits_->Add();
  committed_writes_->Add(writes);
  commit_batch_->Observe(static_cast<double>(writes));
  commit_latency_->Observe(std::chrono::duration<double>(took).count());
  if (busy_failures > 0) database_busy_->Add(busy_failures);
  if (storage_failures > 0) database_failed_->Add(storage_failures);
}

void BackendMetrics::WritesQueued(std::int64_t change) {
  if (!Enabled()) return;
  write_queue_->Add(change);
}

// Unlike the other events this one ignores Enabled(), so a readiness set before counting starts is
// not lost.
void BackendMetrics::SetReady(bool ready) {
  ready_->Set(ready ? 1 : 0);
}

BackendMetrics& Metrics() {
  static BackendMetrics metrics;
  return metrics;
}

}  // namespace backend
