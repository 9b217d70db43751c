/*
 * Registers instruments by name and labels, and turns them into Prometheus families when scraped.
 * The methods that return an instrument take mutex_, look for an existing series with Find, and
 * only then have FamilyFor make or check the family and create the instrument. Collect holds the
 * same mutex while it walks the families, but threads that count go through the references they
 * were given and never wait for it.
 */
#include "services/common/metrics/metric_set.h"

#include <limits>
#include <stdexcept>

namespace services::metrics {
namespace {

// The numbers follow the order of MetricSet::Kind, which is private and so arrives here as an int:
// Counter is 0, Histogram 2, and both Gauge (1) and Reading (3) fall to the default. Reordering
// the enum would export wrong types.
prometheus::MetricType TypeOf(int kind) {
  switch (kind) {
    case 0:
      return prometheus::MetricType::Counter;
    case 2:
      return prometheus::MetricType::Histogram;
    default:
      return prometheus::MetricType::Gauge;
  }
}

}  // namespace

// Call with mutex_ held. A family that exists keeps the help and kind it was first given; later
// help text is ignored.
MetricSet::Family& MetricSet::FamilyFor(const std::string& name, const std::string& help, Kind kind) {
  auto [it, added] = families_.try_emplace(name, Family{help, kind, {}});
  // Readings and gauges are both gauges to a reader; anything else under one name is a mistake here.
  const bool gauge_like = (kind == Kind::Gauge || kind == Kind::Reading) &&
                          (it->second.kind == Kind::Gauge || it->second.kind == Kind::Reading);
  if (!added && it->second.kind != kind && !gauge_like)
    throw std::logic_error("metric " + name + " registered with two types");
  return it->second;
}

// Call with mutex_ held. Labels compare in order, so the same pairs in another order are another
// series. The kind must match too, since callers cast the pointer to that kind's type.
void* MetricSet::Find(const std::string& name, const Labels& labels, Kind kind) {
  const auto family = families_.find(name);
  if (family == families_.end()) return nullptr;
  for (auto& series : family->second.series) {
    if (series.labels == labels && series.kind == kind) return series.instrument;
  }
  return nullptr;
}

Counter& MetricSet::AddCounter(const std::string& name, const std::string& help, const Labels& labels) {
  std::lock_guard lock(mutex_);
  if (auto* found = Find(name, labels, Kind::Counter)) return *static_cast<Counter*>(found);
  // Before the instrument is made, so that a clash of types throws without leaving one behind that
  // no series points to.
  auto& family = FamilyFor(name, help, Kind::Counter);
  // A deque does not move its elements when it grows at the end, so references handed out earlier,
  // and the pointers in the series, stay valid.
  auto& counter = counters_.emplace_back();
  family.series.push_back({labels, Kind::Counter, &counter, {}});
  return counter;
}

Gauge& MetricSet::AddGauge(const std::string& name, const std::string& help, const Labels& labels) {
  std::lock_guard lock(mutex_);
  if (auto* found = Find(name, labels, Kind::Gauge)) return *static_cast<Gauge*>(found);
  auto& family = FamilyFor(name, help, Kind::Gauge);
  auto& gauge = gauges_.emplace_back();
  family.series.push_back({labels, Kind::Gauge, &gauge, {}});
  return gauge;
}

Histogram& MetricSet::AddHistogram(const std::string& name, const std::string& help, const Labels& labels,
                                   const std::vector<double>& upper_bounds, double scale) {
  std::lock_guard lock(mutex_);
  // An existing histogram keeps its own bounds and scale; the ones passed here are then unused.
  if (auto* found = Find(name, labels, Kind::Histogram)) return *static_cast<Histogram*>(found);
  auto& family = FamilyFor(name, help, Kind::Histogram);
  auto& histogram = histograms_.emplace_back(upper_bounds, scale);
  family.series.push_back({labels, Kind::Histogram, &histogram, {}});
  return histogram;
}

void MetricSet::AddGaugeReading(const std::string& name, const std::string& help, const Labels& labels,
                                std::function<double()> read) {
  std::lock_guard lock(mutex_);
  auto& family = FamilyFor(name, help, Kind::Reading);
  family.series.push_back({labels, Kind::Reading, nullptr, std::move(read)});
}

std::vector<prometheus::MetricFamily> MetricSet::Collect() const {
  std::lock_guard lock(mutex_);
  std::vector<prometheus::MetricFamily> out;
  out.reserve(families_.size());
  for (const auto& [name, family] : families_) {
    prometheus::MetricFamily exported;
    exported.name = name;
    exported.help = family.help;
    exported.type = TypeOf(static_cast<int>(family.kind));
    for (const auto& series : family.series) {
      prometheus::ClientMetric metric;
      for (const auto& [label, value] : series.labels)
        metric.label.push_back({label, value});
      switch (series.kind) {
        case Kind::Counter:
          metric.counter.value = static_cast<double>(static_cast<const Counter*>(series.instrument)->Total());
          break;
        case Kind::Gauge:
          metric.gauge.value = static_cast<double>(static_cast<const Gauge*>(series.instrument)->Value());
          break;
        case Kind::Reading:
          // Runs with mutex_ held, so the callback must not call back into this set: it would
          // deadlock. What it captures must stay usable for as long as the set can be scraped.
          metric.gauge.value = series.read();
          break;
        case Kind::Histogram: {
          const auto* histogram = static_cast<const Histogram*>(series.instrument);
          const auto reading = histogram->Read();
          metric.histogram.sample_count = reading.count;
          metric.histogram.sample_sum = reading.sum;
          const auto& bounds = histogram->UpperBounds();
          // There is one more count than bounds; the last gets infinity as its bound.
          for (std::size_t i = 0; i < reading.cumulative.size(); ++i) {
            const double bound = i < bounds.size() ? bounds[i] : std::numeric_limits<double>::infinity();
            metric.histogram.bucket.push_back({reading.cumulative[i], bound});
          }
          break;
        }
      }
      exported.metric.push_back(std::move(metric));
    }
    out.push_back(std::move(exported));
  }
  return out;
}

}  // namespace services::metrics
