/*
 * Gives each thread a fixed shard on its first call; the seventeenth shares shard 0 with the
 * first.
 */
#include "services/common/metrics/shard.h"

#include <atomic>

namespace services::metrics {

std::size_t ThisThreadShard() {
  static std::atomic<std::size_t> next{0};
  thread_local const std::size_t shard = next.fetch_add(1, std::memory_order_relaxed) % kShards;
  return shard;
}

}  // namespace services::metrics
