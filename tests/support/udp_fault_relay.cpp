#include "support/udp_fault_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Not inherited by processes the test starts (games, servers): a copy of the relay's port held by
// a child would keep that port open after the relay closes it.
int LoopbackSocket(int port = 0) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("relay: no socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("relay: cannot bind a loopback port");
  }
  return fd;
}

// The socket sends to the server only, so the system reports back when nothing listens there.
int SocketTowards(int serverPort) {
  const int fd = LoopbackSocket();
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server.sin_port = htons(static_cast<uint16_t>(serverPort));
  connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server);
  return fd;
}

int PortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

// One client address and its own socket towards the server.
struct UdpFaultRelay::Client {
  uint32_t host = 0;
  uint16_t port = 0;
  int upstream = -1;
};

// A datagram waiting for its delay.
struct UdpFaultRelay::Held {
  Clock::time_point due;
  int socket = -1;  // towards the server; back to a client goes through the relay's port
  bool toClient = false;
  uint32_t toHost = 0;
  uint16_t toPort = 0;
  std::vector<uint8_t> bytes;
};

UdpFaultRelay::UdpFaultRelay(int serverPort, LinkFaults faults, uint64_t seed)
    : serverPort_(serverPort), faults_(faults), random_(seed) {
  listener_ = LoopbackSocket();
  port_ = PortOf(listener_);
  loop_ = std::thread([this] { Loop(); });
}

UdpFaultRelay::~UdpFaultRelay() {
  stopping_ = true;
  loop_.join();
  for (Client* client : clients_) {
    close(client->upstream);
    delete client;
  }
  for (Held* held : held_)
    delete held;
  if (listener_ >= 0) close(listener_);
}

void UdpFaultRelay::SetFaults(LinkFaults faults) {
  std::lock_guard lock(mutex_);
  faults_ = faults;
}

void UdpFaultRelay::CutFor(std::chrono::milliseconds span) {
  std::lock_guard lock(mutex_);
  cutUntil_ = Clock::now() + span;
}

void UdpFaultRelay::CutForever() {
  std::lock_guard lock(mutex_);
  cutForever_ = true;
}

bool UdpFaultRelay::Cut(Clock::time_point now) {
  return cutForever_ || now < cutUntil_;
}

bool UdpFaultRelay::Forward(int socket, const std::vector<uint8_t>& bytes, uint32_t toHost, uint16_t toPort) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = toHost;
  to.sin_port = toPort;
  return sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) >= 0;
}

// Nothing listens at the server's port any more: its machine says so (on whichever of a socket's
// next sends or receives comes first), and that report travels back to the clients as it would
// without the relay in between. The relay's port closes, so their next datagrams are refused in
// the same way.
void UdpFaultRelay::Refuse() {
  if (listener_ < 0) return;
  close(listener_);
  listener_ = -1;
  refused_ = true;
}

std::vector<uint8_t> UdpFaultRelay::NewestToFirstClient(uint8_t firstByte) {
  std::lock_guard lock(mutex_);
  return newestToFirst_[firstByte];
}

bool UdpFaultRelay::SendToFirstClient(std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (clients_.empty() || listener_ < 0) return false;
  const std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  return Forward(listener_, copy, clients_[0]->host, clients_[0]->port);
}

int UdpFaultRelay::FirstClientPort() {
  std::lock_guard lock(mutex_);
  return clients_.empty() ? 0 : ntohs(clients_[0]->port);
}

void UdpFaultRelay::Loop() {
  std::vector<uint8_t> buffer(64 * 1024);
  std::vector<pollfd> fds;
  while (!stopping_) {
    fds.clear();
    fds.push_back({listener_, POLLIN, 0});  // -1 once closed: poll skips it
    for (Client* client : clients_)
      fds.push_back({client->upstream, POLLIN, 0});
    poll(fds.data(), fds.size(), 1);
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < fds.size(); ++i) {
      if (!(fds[i].revents & (POLLIN | POLLERR))) continue;
      for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) {
          if (errno == ECONNREFUSED && i > 0 && !Cut(now)) Refuse();
          break;
        }
        auto held = new Held;
        if (i == 0) {  // from a client: on through its own socket to the server
          Client* client = nullptr;
          for (Client* c : clients_)
            if (c->host == from.sin_addr.s_addr && c->port == from.sin_port) client = c;
          if (!client) {
            client = new Client{from.sin_addr.s_addr, from.sin_port, SocketTowards(serverPort_)};
            clients_.push_back(client);
          }
          held->socket = client->upstream;
          held->toHost = htonl(INADDR_LOOPBACK);
          held->toPort = htons(static_cast<uint16_t>(serverPort_));
        } else {  // from the server: back to that socket's client
          Client* client = clients_[i - 1];
          if (i == 1 && got > 0) newestToFirst_[buffer[0]].assign(buffer.begin(), buffer.begin() + got);
          held->toClient = true;
          held->toHost = client->host;
          held->toPort = client->port;
        }
        std::uniform_real_distribution<double> unit(0, 1);
        const double lossDraw = unit(random_);
        const double jitterDraw = unit(random_) * 2 - 1;
        if (Cut(now) || lossDraw < faults_.loss) {
          ++dropped_;
          delete held;
          continue;
        }
        const double delay = std::max(0.0, faults_.delayMs + jitterDraw * faults_.jitterMs);
        held->due = now + std::chrono::microseconds(static_cast<int64_t>(delay * 1000));
        held->bytes.assign(buffer.begin(), buffer.begin() + got);
        held_.push_back(held);
      }
    }
    // What is due goes out (and what a cut caught on its way is lost with it).
    for (auto it = held_.begin(); it != held_.end();) {
      Held* held = *it;
      if (held->due > now) {
        ++it;
        continue;
      }
      const int socket = held->toClient ? listener_ : held->socket;
      if (Cut(now) || socket < 0) {
        ++dropped_;
      } else {
        if (!Forward(socket, held->bytes, held->toHost, held->toPort) && errno == ECONNREFUSED &&
            !held->toClient)
          Refuse();
        ++passed_;
      }
      delete held;
      it = held_.erase(it);
    }
  }
}

}  // namespace test_support
