/*
 * Opens the HTTP endpoint for a MetricSet and finds out which port it got.
 */
#include "services/common/metrics/metrics_listener.h"

#include <prometheus/exposer.h>

#include <stdexcept>

namespace services::metrics {

MetricsListener::MetricsListener(const std::string& address, std::shared_ptr<MetricSet> metrics)
    : metrics_(std::move(metrics)) {
  try {
    exposer_ = std::make_unique<prometheus::Exposer>(address, 2);
  } catch (const std::exception& error) {
    throw std::runtime_error("cannot listen for metrics on " + address + ": " + error.what());
  }
  // The exposer holds only a weak reference; metrics_ is what keeps the set alive.
  exposer_->RegisterCollectable(metrics_);
  // Asked of the exposer rather than read from address, because port 0 there means the system
  // picks one.
  const auto ports = exposer_->GetListeningPorts();
  if (ports.empty()) throw std::runtime_error("cannot listen for metrics on " + address);
  port_ = ports.front();
}

// Defined here, where Exposer is a complete type, as unique_ptr needs to delete it.
MetricsListener::~MetricsListener() = default;

}  // namespace services::metrics
