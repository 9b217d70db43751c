// Servers for the room benchmarks, each on a thread of its own: the real room server, and the
// bare ENet relay it is measured against (every packet forwarded to every other peer).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "services/rooms/server/room_server.h"

namespace rooms_bench {

class RoomServerThread {
 public:
  RoomServerThread();
  // With these options (the others' defaults are the benchmark's: no rate limits).
  explicit RoomServerThread(rooms::ServerOptions options);
  ~RoomServerThread();
  std::string Url() const;

 private:
  rooms::RoomServer server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class BareRelayThread {
 public:
  BareRelayThread();
  ~BareRelayThread();
  uint16_t Port() const { return port_; }

 private:
  struct Host;
  std::unique_ptr<Host> host_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Heap allocations made for ENet (its packets) since start, by the transport's pool.
uint64_t EnetAllocations();

// A percentile of `samples` (sorted in place).
double Percentile(std::vector<double>& samples, double p);

}  // namespace rooms_bench
