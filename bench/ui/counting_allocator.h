// Counts heap allocations: this program's global operator new goes through counting_allocator.cpp.
// Kept in its own file so the compiler never inlines the replacement into callers.
#pragma once

namespace ui_bench {
long AllocationCount();
}  // namespace ui_bench
