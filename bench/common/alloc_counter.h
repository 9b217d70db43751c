// Counts heap allocations made through operator new (every form) in the program that links
// bench_alloc_counter. Use it to show that a steady frame allocates nothing:
//
//   bench::AllocationScope scope;
//   RunFrame();
//   state.counters["allocs"] = scope.Allocations();
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t Allocations();     // operator new calls since start
std::uint64_t AllocatedBytes();  // bytes asked for since start

class AllocationScope {
 public:
  // Qualified: inside the class, a plain Allocations() would name the member below.
  AllocationScope() : allocations_(bench::Allocations()), bytes_(bench::AllocatedBytes()) {}
  std::uint64_t Allocations() const { return bench::Allocations() - allocations_; }
  std::uint64_t Bytes() const { return bench::AllocatedBytes() - bytes_; }

 private:
  std::uint64_t allocations_;
  std::uint64_t bytes_;
};

}  // namespace bench
