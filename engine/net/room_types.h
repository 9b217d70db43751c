// The plain values of the room service that the client hands out: connection settings and state,
// room options, players, remote-call arguments and targets, failure codes and disconnect causes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::net {

// Where and as whom to connect; deployment settings, none has a built-in value.
struct RoomSettings {
  std::string serverUrl;    // "udp://HOST:PORT"
  std::string appId;        // the application identity the server expects
  std::string appVersion;   // the application's version; the server may refuse other versions
  std::string region;       // the region code asked for; empty takes the server's own
  std::string accessToken;  // the player's room ticket for this connection (never logged)
  // Positions go as plain datagrams outside ENet once the server gave this connection a key
  // (cheaper for the server); off, they stay on ENet's position channel as an older client's do.
  bool positionsOutsideEnet = true;
};

// The connection's life, in order. Joining/Leaving are transient states around a room request.
enum class ConnectionState : uint8_t {
  Disconnected,       // no connection (the start, after Disconnect, after a loss)
  Connecting,         // the transport is connecting or the server has not yet welcomed us
  ConnectedToMaster,  // welcomed; no room
  Joining,            // a join/create request is on its way
  Joined,             // in a room
  Leaving,            // a leave request is on its way
  Disconnecting,      // Disconnect() was called; the transport is closing
};
std::string_view ToString(ConnectionState state);

// Why the connection ended; the server's refusals name their reason.
enum class DisconnectCause : uint8_t {
  None,                // never disconnected
  ClientRequest,       // Disconnect() was called
  InvalidSettings,     // the server address or settings cannot be used
  ServerUnreachable,   // the transport could not connect
  ConnectionLost,      // no answer from the server for too long
  ServerShutdown,      // the server is stopping
  ProtocolMismatch,    // the server speaks another protocol version
  AppRejected,         // wrong application identity or version
  AuthRejected,        // the room ticket (or the session to resume) was refused
  AuthUnavailable,     // the server could not check the ticket
  RateLimited,         // too many messages
  MessageTooLarge,     // a message over the size limit
  TooManyConnections,  // too many connections from this address, or the server is full
  IdleTimeout,         // nothing sent for too long
  ProtocolError,       // a malformed message, or the handshake did not come
};
std::string_view ToString(DisconnectCause cause);

// Codes of failed room requests (join random, create, join by name), with their message.
namespace ErrorCode {
inline constexpr int16_t kNoRoomAvailable = 1;  // join random: no open, visible, non-full room
inline constexpr int16_t kNameTaken = 2;        // create: a room of that name exists
inline constexpr int16_t kRoomNotFound = 3;     // join: no room of that name
inline constexpr int16_t kRoomFull = 4;         // join: every seat is taken
inline constexpr int16_t kRoomClosed = 5;       // join: the room is not open
inline constexpr int16_t kInvalidName = 6;      // create/join: empty, too long or not printable
inline constexpr int16_t kInvalidRequest = 7;   // not possible in the current state (already in a room, ...)
inline constexpr int16_t kNotConnected = 8;     // the client is not connected (reported locally)
inline constexpr int16_t kServerFull = 9;       // the server holds its maximum number of rooms
inline constexpr int16_t kDirectoryUnavailable = 10;  // the nodes' shared directory cannot be reached
inline constexpr int16_t kRedirectFailed = 11;        // the node a redirect named could not be reached
// the room was closed: after the nodes' directory lost its data, an older room on another node
// turned out to hold the same name (join by name goes there)
inline constexpr int16_t kNameConflict = 12;
}  // namespace ErrorCode

// Options of a room this client creates. Visible rooms can be found by join random; open rooms
// can be joined. maxPlayers 0 takes the server's limit. Rooms live in the one default lobby and
// expect no particular users.
struct RoomOptions {
  bool isVisible = true;
  bool isOpen = true;
  uint8_t maxPlayers = 0;
  // When an open, visible room of the same maximum has a free seat, take it instead of making
  // this one (decided at the server in one step; the answer is OnJoinedRoom without
  // OnCreatedRoom). Two players who find no room and create at the same moment meet this way.
  bool joinOpenRoomInstead = false;
};

// A member of the current room, as the server reported it.
struct Player {
  int actorNumber = 0;  // 1, 2, ... in the order of joining; never reused within a room
  bool isMasterClient = false;
  bool isLocal = false;  // this device's player
};

// A remote-call (and instantiation-data) argument: int, float, bool or text.
using RpcArg = std::variant<int32_t, float, bool, std::string>;
using RpcArgs = std::vector<RpcArg>;

// Argument conversions for the variadic senders (a double is sent as a float).
inline RpcArg MakeArg(int32_t value) {
  return RpcArg(value);
}
inline RpcArg MakeArg(float value) {
  return RpcArg(value);
}
inline RpcArg MakeArg(double value) {
  return RpcArg(static_cast<float>(value));
}
inline RpcArg MakeArg(bool value) {
  return RpcArg(value);
}
inline RpcArg MakeArg(std::string value) {
  return RpcArg(std::move(value));
}
inline RpcArg MakeArg(std::string_view value) {
  return RpcArg(std::string(value));
}
inline RpcArg MakeArg(const char* value) {
  return RpcArg(std::string(value));
}
inline RpcArg MakeArg(const RpcArg& value) {
  return value;
}

// View ids: scene views use 1 .. kMaxSceneViewId; instantiated views use
// (owner actor << kActorShift) | serial, so the id tells the server who owns it.
inline constexpr uint32_t kMaxSceneViewId = 999;
inline constexpr uint32_t kActorShift = 20;

// Who receives a remote call. All runs it on the sender too (at once, locally); MasterClient runs
// it only on the room master (locally when the sender is the master).
enum class RpcTarget : uint8_t { All = 0, Others = 1, MasterClient = 2 };

}  // namespace engine::net
