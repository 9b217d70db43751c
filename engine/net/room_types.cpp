/*
 * Turns connection states and disconnect causes into text through two overloads that share no
 * state and return views of string literals, so a result needs no freeing and stays valid for the
 * whole run.
 */
#include "engine/net/room_types.h"

namespace engine::net {

// Each state yields its enumerator's own spelling, unlike the cause overload, which yields
// phrases.
std::string_view ToString(ConnectionState state) {
  switch (state) {
    case ConnectionState::Disconnected:
      return "Disconnected";
    case ConnectionState::Connecting:
      return "Connecting";
    case ConnectionState::ConnectedToMaster:
      return "ConnectedToMaster";
    case ConnectionState::Joining:
      return "Joining";
    case ConnectionState::Joined:
      return "Joined";
    case ConnectionState::Leaving:
      return "Leaving";
    case ConnectionState::Disconnecting:
      return "Disconnecting";
  }
  // Reached only by a value outside the enumerators, such as 200 cast to the enum; with no default
  // label above, compilers that check enum switches can report a newly added state that has no
  // case.
  return "Unknown";
}

// The phrases start in lower case and have no full stop, so they can follow other words in a
// message.
std::string_view ToString(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None:
      return "none";
    case DisconnectCause::ClientRequest:
      return "the client disconnected";
    case DisconnectCause::InvalidSettings:
      return "the room server settings cannot be used";
    case DisconnectCause::ServerUnreachable:
      return "the room server cannot be reached";
    case DisconnectCause::ConnectionLost:
      return "the connection to the room server was lost";
    case DisconnectCause::ServerShutdown:
      return "the room server is stopping";
    case DisconnectCause::ProtocolMismatch:
      return "the room server speaks another protocol version";
    case DisconnectCause::AppRejected:
      return "the room server does not serve this application or version";
    case DisconnectCause::AuthRejected:
      // A refused session resume shares this cause and so gets the same text.
      return "the room server refused the room ticket";
    case DisconnectCause::AuthUnavailable:
      return "the room server could not check the room ticket";
    case DisconnectCause::RateLimited:
      return "too many messages";
    case DisconnectCause::MessageTooLarge:
      return "a message was too large";
    case DisconnectCause::TooManyConnections:
      return "too many connections";
    case DisconnectCause::IdleTimeout:
      return "idle for too long";
    case DisconnectCause::ProtocolError:
      // Also covers a handshake that did not come.
      return "a malformed message";
  }
  return "unknown";
}

}  // namespace engine::net
