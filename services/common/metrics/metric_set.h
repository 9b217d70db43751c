// A service's metrics: named families of instruments with bounded labels, read into the Prometheus
// data model when scraped. Instruments are made at start (or, for a label value met later, once,
// under the set's lock) and live as long as the set, so the counting code keeps plain references.
#pragma once

#include "services/common/metrics/instruments.h"

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace services::metrics {

using Labels = std::vector<std::pair<std::string, std::string>>;

class MetricSet final : public prometheus::Collectable {
 public:
  // The same name and labels give the same instrument. Names follow the exposition's conventions:
  // the caller passes counters with "_total" and units in the name ("_seconds", "_bytes").
  Counter& AddCounter(const std::string& name, const std::string& help, const Labels& labels = {});
  Gauge& AddGauge(const std::string& name, const std::string& help, const Labels& labels = {});
  Histogram& AddHistogram(const std::string& name, const std::string& help, const Labels& labels,
                          const std::vector<double>& upper_bounds, double scale = 1e9);
  // A gauge read when scraped (a queue's length that its owner knows anyway).
  void AddGaugeReading(const std::string& name, const std::string& help, const Labels& labels,
                       std::function<double()> read);

  std::vector<prometheus::MetricFamily> Collect() const override;

 private:
  enum class Kind { Counter, Gauge, Histogram, Reading };
  struct Series {
    Labels labels;
    Kind kind;
    void* instrument;
    std::function<double()> read;
  };
  struct Family {
    std::string help;
    Kind kind;
    std::vector<Series> series;
  };
  void* Find(const std::string& name, const Labels& labels, Kind kind);
  Family& FamilyFor(const std::string& name, const std::string& help, Kind kind);

  mutable std::mutex mutex_;
  std::map<std::string, Family> families_;
  std::deque<Counter> counters_;
  std::deque<Gauge> gauges_;
  std::deque<Histogram> histograms_;
};

}  // namespace services::metrics
