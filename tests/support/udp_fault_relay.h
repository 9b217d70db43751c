// A UDP relay on a loopback port between room clients and a room server, for tests of what the
// rooms do on a bad network. Every datagram, either way, may be dropped (a share of them), is held
// back by a delay with jitter (so some arrive out of order), and none passes while the link is
// cut. Each client address gets a socket of its own towards the server, so the server sees one
// peer per client, as it would without the relay. When nothing listens at the server's port any
// more (the server was killed), the relay closes its own port, so the clients' datagrams are
// refused as they would be without it (a link that is cut at that moment hears nothing). Every
// draw comes from the seed: a run repeats. Loopback only.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

struct LinkFaults {
  double loss = 0;      // share of datagrams dropped, 0..1
  double delayMs = 0;   // one way
  double jitterMs = 0;  // the delay varies uniformly by up to this much either way
};

class UdpFaultRelay {
 public:
  // Relays to 127.0.0.1:`serverPort`.
  explicit UdpFaultRelay(int serverPort, LinkFaults faults = {}, uint64_t seed = 1);
  ~UdpFaultRelay();
  UdpFaultRelay(const UdpFaultRelay&) = delete;
  UdpFaultRelay& operator=(const UdpFaultRelay&) = delete;

  std::string Url() const { return "udp://127.0.0.1:" + std::to_string(port_); }
  void SetFaults(LinkFaults faults);
  // Nothing passes, either way, for this long from now (the window is the relay's own clock).
  void CutFor(std::chrono::milliseconds span);
  // Nothing passes from now on (a device that is gone, or a cable pulled for good).
  void CutForever();
  uint64_t Passed() const { return passed_; }
  uint64_t Dropped() const { return dropped_; }
  // The server's port was found closed and the relay's own port closed with it.
  bool Refused() const { return refused_; }

  // For tests of forged datagrams, the relay is the one on the path who can read and write them:
  // the newest datagram the server sent towards the first client that came, of those that begin
  // with `firstByte` (empty before any); sending that client a datagram from the relay's port,
  // where the server's come from (false before any client); and that client's port (0 before).
  std::vector<uint8_t> NewestToFirstClient(uint8_t firstByte);
  bool SendToFirstClient(std::span<const uint8_t> bytes);
  int FirstClientPort();

 private:
  struct Client;
  struct Held;
  void Loop();
  bool Forward(int socket, const std::vector<uint8_t>& bytes, uint32_t toHost, uint16_t toPort);
  void Refuse();
  bool Cut(std::chrono::steady_clock::time_point now);

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  LinkFaults faults_;
  std::chrono::steady_clock::time_point cutUntil_{};
  bool cutForever_ = false;
  std::mt19937_64 random_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> refused_{false};
  std::atomic<uint64_t> passed_{0}, dropped_{0};
  std::vector<Client*> clients_;
  std::vector<Held*> held_;
  std::vector<std::vector<uint8_t>> newestToFirst_ = std::vector<std::vector<uint8_t>>(256);
  std::thread loop_;
};

}  // namespace test_support
