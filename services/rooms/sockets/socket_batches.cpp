#include "services/rooms/sockets/socket_batches.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

namespace rooms::socket_batches {
namespace {

constexpr unsigned kBatch = 64;
// ENet's own receive buffer (ENET_PROTOCOL_MAXIMUM_MTU): a datagram it could take, we can.
constexpr size_t kSlotBytes = 4096;

struct Batch {
  std::array<std::array<unsigned char, kSlotBytes>, kBatch> data;
  std::array<sockaddr_in, kBatch> from{};
  std::array<iovec, kBatch> io{};
  std::array<mmsghdr, kBatch> headers{};
  unsigned count = 0, next = 0;

  void Prepare(unsigned n, const std::array<size_t, kBatch>* lengths) {
    for (unsigned i = 0; i < n; ++i) {
      io[i] = {data[i].data(), lengths ? (*lengths)[i] : kSlotBytes};
      headers[i] = {};
      headers[i].msg_hdr.msg_name = &from[i];
      headers[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
      headers[i].msg_hdr.msg_iov = &io[i];
      headers[i].msg_hdr.msg_iovlen = 1;
    }
  }
};

struct Watched {
  ENetSocket socket;
  Batch received;
  Batch outgoing;
  std::array<size_t, kBatch> lengths{};
};

// A handful of sockets at most: a list is the quickest to search.
std::vector<std::unique_ptr<Watched>>& All() {
  static std::vector<std::unique_ptr<Watched>> all;
  return all;
}
bool called = false;

Watched* Find(ENetSocket socket) {
  for (auto& w : All())
    if (w->socket == socket) return w.get();
  return nullptr;
}

void FlushOne(Watched& w) {
  Batch& out = w.outgoing;
  out.Prepare(out.count, &w.lengths);
  unsigned sent = 0;
  while (sent < out.count) {
    const int n = sendmmsg(w.socket, &out.headers[sent], out.count - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;  // the send buffer is full: the rest is lost as a datagram on the way would be
    }
    sent += static_cast<unsigned>(n);
  }
  out.count = 0;
}

}  // namespace

void Watch(ENetSocket socket) {
  if (!Find(socket)) {
    auto w = std::make_unique<Watched>();
    w->socket = socket;
    All().push_back(std::move(w));
  }
}

void Unwatch(ENetSocket socket) {
  if (Watched* w = Find(socket)) FlushOne(*w);
  std::erase_if(All(), [&](const auto& w) { return w->socket == socket; });
}

bool HasReceived() {
  return std::any_of(All().begin(), All().end(),
                     [](const auto& w) { return w->received.next < w->received.count; });
}

void Flush() {
  for (auto& w : All())
    if (w->outgoing.count > 0) FlushOne(*w);
}

bool Active() {
  return called;
}

int Receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount) {
  Watched* w = Find(socket);
  if (!w || bufferCount != 1) return kNotWatched;
  called = true;
  Batch& in = w->received;
  if (in.next >= in.count) {
    in.count = in.next = 0;
    in.Prepare(kBatch, nullptr);
    const int n = recvmmsg(socket, in.headers.data(), kBatch, MSG_DONTWAIT, nullptr);
    if (n < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    in.count = static_cast<unsigned>(n);
    if (n == 0) return 0;
  }
  const unsigned i = in.next++;
  if (in.headers[i].msg_hdr.msg_flags & MSG_TRUNC) return -1;  // as ENet does with a datagram too large
  const size_t length = std::min<size_t>(in.headers[i].msg_len, buffers[0].dataLength);
  std::memcpy(buffers[0].data, in.data[i].data(), length);
  if (address) {
    address->host = in.from[i].sin_addr.s_addr;
    address->port = ntohs(in.from[i].sin_port);
  }
  return static_cast<int>(length);
}

int Send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount) {
  Watched* w = Find(socket);
  if (!w || !address) return kNotWatched;
  size_t total = 0;
  for (size_t b = 0; b < bufferCount; ++b)
    total += buffers[b].dataLength;
  if (total > kSlotBytes) return kNotWatched;  // larger than any datagram ENet makes: sent plainly
  called = true;
  if (w->outgoing.count == kBatch) FlushOne(*w);
  const unsigned i = w->outgoing.count++;
  unsigned char* at = w->outgoing.data[i].data();
  for (size_t b = 0; b < bufferCount; ++b) {
    std::memcpy(at, buffers[b].data, buffers[b].dataLength);
    at += buffers[b].dataLength;
  }
  w->lengths[i] = total;
  sockaddr_in& to = w->outgoing.from[i];
  to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(address->port);
  to.sin_addr.s_addr = address->host;
  return static_cast<int>(total);
}

}  // namespace rooms::socket_batches
