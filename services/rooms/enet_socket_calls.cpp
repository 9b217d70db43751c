// The server program's enet_socket_receive and enet_socket_send. The shared ENet library calls
// its socket layer through the dynamic linker, so these definitions in the program stand in for
// its own: the server's sockets go to the batching layer, every other socket gets the plain call
// ENet makes itself (one datagram, EWOULDBLOCK as 0, a truncated datagram as an error). Only the
// switchback-rooms program links this file.
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "services/rooms/sockets/socket_batches.h"

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                                   size_t bufferCount) {
  namespace batches = rooms::socket_batches;
  if (const int got = batches::Receive(socket, address, buffers, bufferCount); got != batches::kNotWatched)
    return got;
  sockaddr_in from{};
  msghdr header{};
  header.msg_name = &from;
  header.msg_namelen = sizeof from;
  header.msg_iov = reinterpret_cast<iovec*>(buffers);
  header.msg_iovlen = bufferCount;
  const ssize_t length = recvmsg(socket, &header, MSG_NOSIGNAL);
  if (length < 0) return errno == EWOULDBLOCK ? 0 : -1;
  if (header.msg_flags & MSG_TRUNC) return -1;
  if (address) {
    address->host = from.sin_addr.s_addr;
    address->port = ntohs(from.sin_port);
  }
  return static_cast<int>(length);
}

extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
  namespace batches = rooms::socket_batches;
  if (const int sent = batches::Send(socket, address, buffers, bufferCount); sent != batches::kNotWatched)
    return sent;
  sockaddr_in to{};
  msghdr header{};
  if (address) {
    to.sin_family = AF_INET;
    to.sin_port = htons(address->port);
    to.sin_addr.s_addr = address->host;
    header.msg_name = &to;
    header.msg_namelen = sizeof to;
  }
  header.msg_iov = const_cast<iovec*>(reinterpret_cast<const iovec*>(buffers));
  header.msg_iovlen = bufferCount;
  const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
  if (sent < 0) return errno == EWOULDBLOCK ? 0 : -1;
  return static_cast<int>(sent);
}
