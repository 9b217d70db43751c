/*
 * A background thread polls pg_stat_activity and counts sessions by state, until Stop() ends it
 * and turns the counts into shares. The counts have no lock: only the thread touches them until it
 * is joined, and Stop() reads them after that.
 */
#include "wait_sampler.h"

#include "services/backend/storage/postgres/postgres_connection.h"

#include <chrono>

namespace backend_bench {

WaitSampler::WaitSampler(std::string uri) : uri_(std::move(uri)) {
  thread_ = std::thread([this] {
    backend::storage::postgres::Connection db(uri_);
    while (!stop_) {
      // Only the nodes' sessions (they name themselves), not this one nor the server's own workers.
      auto sample = db.Prepare(
          "SELECT CASE WHEN wait_event IS NULL THEN 'on the CPU' WHEN wait_event = 'ClientRead' THEN state "
          "ELSE wait_event_type || ': ' || wait_event END "
          "FROM pg_stat_activity WHERE application_name = 'switchback-backend' AND pid <> pg_backend_pid()");
      while (sample.Step())
        ++counts_[sample.Text(0)];
      ++samples_;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
}

WaitSampler::~WaitSampler() {
  // A joined thread cannot be joined again, so this stops only a sampler nobody has stopped yet.
  if (thread_.joinable()) Stop();
}

std::map<std::string, double> WaitSampler::Stop() {
  stop_ = true;
  thread_.join();
  // The total is of sessions seen, not of passes: 4 sessions over 10 passes make 40, and 30 of
  // them idle give 0.75.
  long total = 0;
  for (const auto& [state, count] : counts_)
    total += count;
  std::map<std::string, double> shares;
  for (const auto& [state, count] : counts_)
    shares[state] = total > 0 ? static_cast<double>(count) / static_cast<double>(total) : 0;
  return shares;
}

}  // namespace backend_bench
