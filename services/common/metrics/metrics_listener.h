// The metrics' own listener: GET /metrics answers the set in the Prometheus text format. It serves
// on two threads of its own, away from the service's request path, so a scrape never waits behind
// players and players never wait behind a scrape.
#pragma once

#include "services/common/metrics/metric_set.h"

#include <memory>
#include <string>

namespace prometheus {
class Exposer;
}

namespace services::metrics {

class MetricsListener {
 public:
  // address is "HOST:PORT" (an IPv6 host in brackets); port 0 takes a free one. Throws
  // std::runtime_error with the reason when it cannot listen.
  MetricsListener(const std::string& address, std::shared_ptr<MetricSet> metrics);
  ~MetricsListener();
  MetricsListener(const MetricsListener&) = delete;
  MetricsListener& operator=(const MetricsListener&) = delete;

  int Port() const { return port_; }

 private:
  std::shared_ptr<MetricSet> metrics_;
  std::unique_ptr<prometheus::Exposer> exposer_;
  int port_ = 0;
};

}  // namespace services::metrics
