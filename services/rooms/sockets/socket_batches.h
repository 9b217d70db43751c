// Datagrams of the room server's sockets read and written in batches: one recvmmsg takes up to
// kBatch datagrams off a socket and one sendmmsg sends what a pass queued, instead of one system
// call per datagram. ENet reads and writes its socket through enet_socket_receive and
// enet_socket_send, one datagram a call; the server program puts its own versions of those two in
// front of the shared library's (enet_socket_calls.cpp), which hand the server's sockets to this
// layer and every other socket to the plain calls. A program without them (the tests' own
// servers) never feeds it: Watch does nothing visible, HasReceived is false and Flush is empty.
#pragma once

#include <enet/enet.h>

#include <cstddef>

namespace rooms::socket_batches {

inline constexpr int kNotWatched = -2;

// The server's sockets: batched from now on (until Unwatch, before the socket closes).
void Watch(ENetSocket socket);
void Unwatch(ENetSocket socket);
// Datagrams already taken off a watched socket and not yet handed to ENet: a wait on the socket
// would not see them.
bool HasReceived();
// Sends what was queued on every watched socket.
void Flush();
// Whether the program's ENet socket calls come here (the server program's do).
bool Active();

// For the socket calls: ENet's semantics (bytes, 0 for nothing or would block, -1 for an error),
// or kNotWatched for a socket this layer does not hold.
int Receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers, size_t bufferCount);
int Send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers, size_t bufferCount);

}  // namespace rooms::socket_batches
