// Which slot of a sharded counter the calling thread adds to. Threads take slots in turn when they
// first count, so the I/O threads of a service (a handful) each add to a cache line of their own and
// never bounce one between cores.
#pragma once

#include <cstddef>

namespace services::metrics {

inline constexpr std::size_t kShards = 16;

std::size_t ThisThreadShard();

}  // namespace services::metrics
