#include "support/connect_flood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace test_support {
namespace {

// One connect as the transport's protocol lays it out: a header (the "no peer yet" id with the
// sent-time flag, and the time), then the connect command (acknowledge wanted, channel 0xff,
// sequence 1) and its fields in network order, under a fresh connection id.
std::vector<uint8_t> ForgedConnect(uint32_t connectId) {
  std::vector<uint8_t> out;
  auto u8 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); };
  auto u16 = [&](uint32_t v) { u8(v >> 8), u8(v); };
  auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v); };
  u16(0x0fff | 0x8000);       // peer id: none yet; the sent time follows
  u16(0);                     // sent time
  u8(2 | 0x80);               // connect, acknowledge wanted
  u8(0xff);                   // no channel
  u16(1);                     // reliable sequence number
  u16(0);                     // the sender's peer id
  u8(0xff), u8(0xff);         // session ids: any
  u32(1400);                  // mtu
  u32(32768);                 // window size
  u32(2);                     // channels
  u32(0), u32(0);             // bandwidths: unlimited
  u32(5000), u32(2), u32(2);  // throttle interval, acceleration, deceleration
  u32(connectId);
  u32(0);  // data
  return out;
}

int Socket(const char* from = "127.0.0.1") {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from, &local.sin_addr);
  bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  return fd;
}

void SendOne(int fd, int port, uint32_t connectId) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  const auto bytes = ForgedConnect(connectId);
  sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

}  // namespace

void SendForgedConnects(int port, int count, uint32_t seed) {
  std::mt19937 random(seed);
  const int fd = Socket();
  for (int i = 0; i < count; ++i)
    SendOne(fd, port, static_cast<uint32_t>(random()));
  close(fd);
}

ConnectFlood::ConnectFlood(int port, int perSecond, uint32_t seed, const char* from) {
  thread_ = std::thread([this, port, perSecond, seed, from] {
    std::mt19937 random(seed);
    const int fd = Socket(from);
    const auto start = std::chrono::steady_clock::now();
    while (!stopping_) {
      // As many as are due by now, then a short rest: the rate holds however the thread is woken.
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      while (sent_ < static_cast<uint64_t>(elapsed * perSecond)) {
        SendOne(fd, port, static_cast<uint32_t>(random()));
        ++sent_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(fd);
  });
}

ConnectFlood::~ConnectFlood() {
  stopping_ = true;
  thread_.join();
}

}  // namespace test_support
