// The instruments a service counts with. Adding to one is a relaxed atomic add on a cache line of
// the calling thread's own: no lock, no allocation, so the request path and the room loop can count
// every event. Reading sums the slots; that happens only when the metrics are scraped.
#pragma once

#include "services/common/metrics/shard.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace services::metrics {

class Counter {
 public:
  void Add(std::uint64_t amount = 1) {
    slots_[ThisThreadShard()].value.fetch_add(amount, std::memory_order_relaxed);
  }
  std::uint64_t Total() const {
    std::uint64_t total = 0;
    for (const auto& slot : slots_)
      total += slot.value.load(std::memory_order_relaxed);
    return total;
  }

 private:
  struct alignas(64) Slot {
    std::atomic<std::uint64_t> value{0};
  };
  std::array<Slot, kShards> slots_;
};

// A value that goes up and down (connections open, writes queued). One atomic: gauges change once
// per connection or per write, not per byte.
class Gauge {
 public:
  void Add(std::int64_t amount) { value_.fetch_add(amount, std::memory_order_relaxed); }
  void Set(std::int64_t value) { value_.store(value, std::memory_order_relaxed); }
  std::int64_t Value() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t> value_{0};
};

// Observations counted into fixed buckets. Values are kept as whole multiples of 1/scale (seconds
// with scale 1e9 are nanoseconds), so the sum is an integer add as well.
class Histogram {
 public:
  Histogram(std::vector<double> upper_bounds, double scale);

  void Observe(double value) {
    std::size_t bucket = 0;
    while (bucket < bounds_.size() && value > bounds_[bucket])
      ++bucket;
    std::atomic<std::uint64_t>* slot = &base_[ThisThreadShard() * stride_];
    slot[bucket].fetch_add(1, std::memory_order_relaxed);
    const double scaled = value > 0 ? value * scale_ : 0;
    slot[bounds_.size() + 1].fetch_add(static_cast<std::uint64_t>(scaled), std::memory_order_relaxed);
  }

  struct Reading {
    std::vector<std::uint64_t> cumulative;  // one per bound, then +Inf
    std::uint64_t count = 0;
    double sum = 0;
  };
  Reading Read() const;
  const std::vector<double>& UpperBounds() const { return bounds_; }

 private:
  // Each thread's slot: a count per bucket (the bounds, then +Inf) and the sum, padded to whole
  // cache lines.
  std::vector<double> bounds_;
  double scale_;
  std::size_t stride_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> cells_;
  std::atomic<std::uint64_t>* base_ = nullptr;  // the first cell on a cache line's start
};

// Bucket bounds in seconds for the time a request or a commit takes: half a millisecond to ten
// seconds.
std::vector<double> LatencyBounds();
// Bounds for how many writes share a commit.
std::vector<double> BatchSizeBounds();

}  // namespace services::metrics
