// Counts heap allocations made by this program, at the malloc level, so that Box2D's own
// allocations (which do not go through operator new) are counted too.
#pragma once

#include <cstdint>

namespace bench_support {

// Allocations (malloc, calloc, realloc, aligned variants) since the program started.
uint64_t AllocationCount();

}  // namespace bench_support
