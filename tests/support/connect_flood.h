// Forged transport handshakes for tests and benchmarks of the room server under a connect flood:
// bare connect datagrams from one UDP socket, each with a connection id of its own, that never
// answer the server's reply, so each holds a half-open slot until the server gives up on it.
// 127.0.0.1 only.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace test_support {

// Sends `count` forged connects to 127.0.0.1:`port` from one socket, at once.
void SendForgedConnects(int port, int count, uint32_t seed = 1);

// Keeps sending forged connects from one socket at `perSecond` until destroyed.
class ConnectFlood {
 public:
  // `from`: the loopback address the flood comes from (a benchmark sets it apart from its players).
  ConnectFlood(int port, int perSecond, uint32_t seed = 1, const char* from = "127.0.0.1");
  ~ConnectFlood();
  ConnectFlood(const ConnectFlood&) = delete;
  ConnectFlood& operator=(const ConnectFlood&) = delete;
  uint64_t Sent() const { return sent_; }

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> sent_{0};
  std::thread thread_;
};

}  // namespace test_support
