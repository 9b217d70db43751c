/*
 * Gives ENet its malloc and free: each block carries its size class in a header in front of the
 * caller's bytes, so a free finds the right list without knowing the size. A freed block joins the
 * list of the thread that frees it, where that thread's next request of the same class takes it
 * without a lock. The heap counter is shared by the threads, hence atomic.
 */
#include "engine/net/transport_memory.h"

#include <enet/enet.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace engine::net {
namespace {

constexpr size_t kClasses = 8;  // 32, 64, ..., 4096 bytes
constexpr size_t kSmallest = 32;
constexpr size_t kKeptPerClass = 1024;                 // free blocks a thread keeps per class
constexpr uint32_t kLarge = 0xffffffffu;               // from the heap, back to the heap
constexpr size_t kHeader = alignof(std::max_align_t);  // keeps the caller's block aligned

std::atomic<uint64_t> heapAllocations{0};

struct FreeBlock {
  FreeBlock* next;
};

struct FreeLists {
  std::array<FreeBlock*, kClasses> heads{};
  std::array<size_t, kClasses> counts{};
};

thread_local FreeLists lists;

uint32_t ClassOf(size_t size) {
  size_t capacity = kSmallest;
  // Rounds up: 33 bytes do not fit 32 but fit 64, so class 1; 4097 bytes pass the last class and
  // give kLarge.
  for (uint32_t c = 0; c < kClasses; ++c, capacity *= 2)
    if (size <= capacity) return c;
  return kLarge;
}

size_t CapacityOf(uint32_t c) {
  return kSmallest << c;
}

void* PoolMalloc(size_t size) {
  const uint32_t c = ClassOf(size);
  void* raw = nullptr;
  if (c != kLarge && lists.heads[c]) {
    FreeBlock* block = lists.heads[c];
    lists.heads[c] = block->next;
    --lists.counts[c];
    raw = block;
  } else {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    // A small block gets its class's full capacity, since a later, larger request of that class
    // may reuse it.
    raw = std::malloc(kHeader + (c == kLarge ? size : CapacityOf(c)));
    if (!raw) return nullptr;
  }
  *static_cast<uint32_t*>(raw) = c;
  return static_cast<std::byte*>(raw) + kHeader;
}

void PoolFree(void* memory) {
  if (!memory) return;
  void* raw = static_cast<std::byte*>(memory) - kHeader;
  const uint32_t c = *static_cast<uint32_t*>(raw);
  if (c == kLarge || lists.counts[c] >= kKeptPerClass) {
    std::free(raw);
    return;
  }
  auto* block = static_cast<FreeBlock*>(raw);
  // The link overwrites the class number; PoolMalloc writes it again on reuse.
  block->next = lists.heads[c];
  lists.heads[c] = block;
  ++lists.counts[c];
}

void NoMemory() {
  throw std::bad_alloc();
}

}  // namespace

bool StartTransport() {
  static const bool started = [] {
    ENetCallbacks callbacks{PoolMalloc, PoolFree, NoMemory};
    return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
  }();
  return started;
}

uint64_t TransportHeapAllocations() {
  return heapAllocations.load(std::memory_order_relaxed);
}

}  // namespace engine::net
