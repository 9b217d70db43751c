/*
 * Lays out a histogram's cells and sums them up for a scrape. A shard owns stride_ cells from
 * base_: a count per bound, one for +Inf, then the scaled sum. Observe fills this same layout, so
 * the two must change together.
 */
#include "services/common/metrics/instruments.h"

#include <cstdint>

namespace services::metrics {

// stride_ rounds up to whole lines of eight cells: 14 bounds need 16, 15 bounds need 24. The
// initializers read bounds_ and stride_, so both must stay declared before cells_.
Histogram::Histogram(std::vector<double> upper_bounds, double scale)
    : bounds_(std::move(upper_bounds)),
      scale_(scale),
      stride_((bounds_.size() + 2 + 7) / 8 * 8),
      cells_(new std::atomic<std::uint64_t>[kShards * stride_ + 8]) {
  for (std::size_t i = 0; i < kShards * stride_ + 8; ++i)
    cells_[i].store(0, std::memory_order_relaxed);
  // Eight spare cells let every thread's slot start on a cache line of its own, so two threads
  // never share one.
  const auto address = reinterpret_cast<std::uintptr_t>(cells_.get());
  base_ = cells_.get() + ((64 - address % 64) % 64) / sizeof(std::atomic<std::uint64_t>);
}

Histogram::Reading Histogram::Read() const {
  Reading reading;
  reading.cumulative.assign(bounds_.size() + 1, 0);
  std::uint64_t sum = 0;
  for (std::size_t shard = 0; shard < kShards; ++shard) {
    const std::atomic<std::uint64_t>* slot = &base_[shard * stride_];
    for (std::size_t bucket = 0; bucket <= bounds_.size(); ++bucket)
      reading.cumulative[bucket] += slot[bucket].load(std::memory_order_relaxed);
    sum += slot[bounds_.size() + 1].load(std::memory_order_relaxed);
  }
  // Counts of 3, 1 and 2 become 3, 4 and 6.
  for (std::size_t bucket = 1; bucket < reading.cumulative.size(); ++bucket)
    reading.cumulative[bucket] += reading.cumulative[bucket - 1];
  // Taken from the buckets just read, so it equals the +Inf bucket even while other threads go on
  // adding.
  reading.count = reading.cumulative.back();
  reading.sum = static_cast<double>(sum) / scale_;
  return reading;
}

std::vector<double> LatencyBounds() {
  return {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

std::vector<double> BatchSizeBounds() {
  return {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 4096};
}

}  // namespace services::metrics
