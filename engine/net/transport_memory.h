// ENet's memory: a small pool of size classes (32 .. 4096 bytes) with a free list per thread, so
// a steady stream of packets reuses the same blocks instead of asking the heap for each one.
// Larger blocks (a host's peer table) come from the heap as usual.
#pragma once

#include <cstdint>

namespace engine::net {

// Installs the pool as ENet's allocator and starts ENet; idempotent. Call it before any other
// ENet call of the process (the room client and server do).
bool StartTransport();

// Heap allocations ENet's memory has made since start (pool refills and large blocks): flat in
// a steady state.
uint64_t TransportHeapAllocations();

}  // namespace engine::net
