// The room service's wire schema, shared by the client (engine/net) and the server
// (services/rooms). Version kProtocolVersion; change it whenever a field changes.
//
// Transport: ENet, two channels. Channel 0 (reliable, ordered) carries every message but the
// position updates, which go on channel 1 (unreliable, sequenced: a late one is dropped).
//
// Each ENet packet is one MessagePack array: [kind, field, field, ...], the fields of that kind in
// the order listed below. Numbers are MessagePack integers (any width that fits) and float32 (a
// float64 is accepted); texts are MessagePack str; lists are arrays. Remote-call arguments and
// instantiation data are arrays of int, float, bool or str.
//
//   client -> server                      server -> client
//    1 Hello     version appId appVersion   32 Welcome        region session
//                region ticket session      33 Refused        cause text   (then the disconnect)
//    2 JoinRandom                           34 Joined         name visible open maxPlayers
//    3 CreateRoom name visible open max     localActor masterActor [actors] streamFrom received
//                 joinOpen  (true: a seat in an open room of the same size, when one has
//                 space, instead of a new room; one step at the server, so two players
//                 who create at once meet)
//    4 JoinRoom  name claim received        35 RoomFailed     requestKind code text
//    5 LeaveRoom keepInactive               36 PlayerEntered  actor
//    6 SetOpen   open                       37 PlayerLeft     actor inactive
//    7 Rpc       viewId method target [args]  38 MasterSwitched actor
//    8 Instantiate viewId path x y z          39 OpenChanged    open
//                qx qy qz qw group [data]    40 RpcEvent       sender viewId method [args]
//    9 Destroy   viewId                     41 Instantiated   owner viewId path x y z qx qy qz qw
//   10 LoadScene index name                                   group [data]
//      (index -1: by name; name "": by index) 42 Destroyed     viewId
//   11 Position  viewId stamp x y z         43 SceneLoaded    index name
//                qx qy qz qw                44 PositionEvent  viewId stamp x y z qx qy qz qw
//                                           45 Redirect       url roomName claim  (another node
//                                                              holds the room; the client
//                                                              connects there and joins it by
//                                                              name with the seat claim)
//                                           46 LeftRoom
//                                           47 PositionKey    key  (after the Welcome: the key
//                                                              of this connection's positions
//                                                              outside ENet, below)
//
// Hello's session is "" for a new session, or the secret of a session the server welcomed before
// (Welcome's session): the server then treats the connection as the same player again, so a
// player whose link dropped reconnects and takes back the seat it held (JoinRoom by name). The
// secret is the session's only key: it is never shown, logged or stored. A position's stamp is
// the sender's clock in milliseconds, so the receiver can place it in the sender's time.
//
// A seat's room stream: the room messages (PlayerEntered/Left, MasterSwitched, OpenChanged,
// RpcEvent, Instantiated, Destroyed, SceneLoaded) the server sends to a seat are counted on both
// sides. Joined's last field is the count the stream goes on from; a JoinRoom that takes a held
// seat back after a drop gives the count it received plus one (0 for an ordinary join), and the
// server replays what
// came after it (or, when it no longer has all of that, the room's state afresh). The other way
// round, the room requests a seated player sends (SetOpen, Rpc, Instantiate, Destroy, LoadScene)
// are counted too: Joined's `received` says how many the seat has had, and a player back after a
// drop sends again those that came after.
//
// Positions outside ENet. Most of a match's traffic is positions, and ENet's work for each (a
// packet, a queued command, a walk of the peers per flush) is as much as the server's own, so they
// may skip it: a datagram on the same socket, kFastPositionMarker, the connection's key (4 bytes,
// little-endian, from PositionKey), then the Position's MessagePack bytes as on channel 1. The
// server takes one only with the key of a connection and from that connection's address (the check
// ENet makes of its own datagrams, and a 32-bit secret besides). Once a connection has sent one, the
// server sends it the others' PositionEvents the same way, with its key; until then, and always to
// a client that never does (an older one drops the unknown PositionKey), on channel 1. ENet's header
// would read the marker as a compressed datagram, which neither side uses: ENet never sends one. A
// datagram may arrive late, out of order: the receiver keeps the newest stamp of each view.
//
// The first message of a connection must be Hello; anything else before the Welcome ends the
// connection. A refusal (Refused, or an ENet disconnect whose data is a DisconnectCause) names the
// reason. Unknown kinds and malformed messages are dropped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/room_types.h"

namespace engine::net::wire {

inline constexpr uint32_t kProtocolVersion = 3;

inline constexpr uint8_t kReliableChannel = 0;
inline constexpr uint8_t kPositionChannel = 1;
inline constexpr uint8_t kChannelCount = 2;

// Limits (the server enforces them; the client checks before sending).
inline constexpr size_t kMaxMessageBytes = 4096;  // any one packet
inline constexpr size_t kMaxNameBytes = 64;       // room names, methods, app id and version, region
inline constexpr size_t kMaxPathBytes = 128;      // resource paths and scene names
inline constexpr size_t kMaxTokenBytes = 2048;    // access tokens
inline constexpr size_t kMaxClaimBytes = 96;      // a seat claim a redirect hands over ("" for none)
inline constexpr size_t kMaxSessionBytes = 64;    // a session secret ("" for none)
inline constexpr size_t kMaxTextBytes = 1024;     // one text argument
inline constexpr size_t kMaxArgs = 16;            // arguments of one call, items of instantiation data
inline constexpr size_t kMaxActors = 255;         // players listed in Joined
inline constexpr uint8_t kMaxRoomPlayers = 64;    // the server's cap (maxPlayers 0 means this)

enum class Kind : uint8_t {
  // client -> server
  Hello = 1,
  JoinRandom = 2,
  CreateRoom = 3,
  JoinRoom = 4,
  LeaveRoom = 5,
  SetOpen = 6,
  Rpc = 7,
  Instantiate = 8,
  Destroy = 9,
  LoadScene = 10,
  Position = 11,
  // server -> client
  Welcome = 32,
  Refused = 33,
  Joined = 34,
  RoomFailed = 35,
  PlayerEntered = 36,
  PlayerLeft = 37,
  MasterSwitched = 38,
  OpenChanged = 39,
  RpcEvent = 40,
  Instantiated = 41,
  Destroyed = 42,
  SceneLoaded = 43,
  PositionEvent = 44,
  Redirect = 45,
  LeftRoom = 46,
  PositionKey = 47,
};
std::string_view ToString(Kind kind);

// One decoded or to-be-encoded message: the fields its kind uses are set, the rest keep their
// defaults. Texts and lists are views: into the packet after Decode (valid while the packet is),
// into the caller's data for Encode.
struct Message {
  Kind kind = Kind::Hello;
  // Hello
  uint32_t version = 0;
  std::string_view appId, appVersion, region, token;
  std::string_view session;  // Hello: the session to resume ("" for a new one); Welcome: this one's
  uint32_t stamp = 0;        // Position(Event): the sender's clock, ms; JoinRoom/Joined: the stream count
  uint32_t received = 0;     // Joined: how many of the player's own room requests the seat has had
  uint32_t key = 0;          // PositionKey: what this connection's datagrams outside ENet carry
  // rooms
  std::string_view name;  // room name (CreateRoom, JoinRoom, Joined, Redirect's room)
  bool visible = true;
  bool open = true;
  bool flag = false;  // LeaveRoom keepInactive, PlayerLeft inactive, CreateRoom joinOpen
  uint8_t maxPlayers = 0;
  int32_t actor = 0;                // local actor (Joined), the player (Entered/Left/Switched), sender/owner
  int32_t master = 0;               // Joined
  std::span<const int32_t> actors;  // Joined: the active players
  Kind requestKind = Kind::JoinRandom;  // RoomFailed: which request failed
  int16_t code = 0;                     // RoomFailed
  uint8_t cause = 0;                    // Refused: a DisconnectCause
  std::string_view text;                // RoomFailed, Refused: the message; Redirect: the url
  std::string_view claim;               // JoinRoom, Redirect: the seat claimed on the other node
  // objects and calls
  uint32_t viewId = 0;
  std::string_view method;  // Rpc
  RpcTarget target = RpcTarget::All;
  std::span<const RpcArg> args;  // Rpc arguments, Instantiate data
  std::string_view path;         // Instantiate: resource path; LoadScene: scene name
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};  // x y z w
  uint8_t group = 0;
  int32_t sceneIndex = -1;  // LoadScene
};

// Storage a decoder fills; reuse one across packets so steady decoding does not allocate.
struct DecodeScratch {
  RpcArgs args;
  size_t argCount = 0;
  std::vector<int32_t> actors;
};

enum class DecodeError : uint8_t {
  None,
  TooLarge,     // over kMaxMessageBytes
  Malformed,    // not a MessagePack array of the kind's fields
  UnknownKind,  // a kind this version does not know
  OverLimit,    // a text or list over its limit
};
std::string_view ToString(DecodeError error);

// Decodes one packet into `out` (views into `bytes` and `scratch`). Never throws.
DecodeError Decode(std::span<const uint8_t> bytes, Message& out, DecodeScratch& scratch);

// Encodes `message` (the fields of its kind) into `out`, replacing its content; reuses its storage.
// False when a field is over its limit or the result is over kMaxMessageBytes.
bool Encode(const Message& message, std::vector<uint8_t>& out);

// A message of a seat's room stream (counted by both sides, replayed after a drop).
inline bool InRoomStream(Kind kind) {
  switch (kind) {
    case Kind::PlayerEntered:
    case Kind::PlayerLeft:
    case Kind::MasterSwitched:
    case Kind::OpenChanged:
    case Kind::RpcEvent:
    case Kind::Instantiated:
    case Kind::Destroyed:
    case Kind::SceneLoaded:
      return true;
    default:
      return false;
  }
}

// A room request of a player's own stream (counted, sent again after a drop).
inline bool InPlayerStream(Kind kind) {
  return kind == Kind::SetOpen || kind == Kind::Rpc || kind == Kind::Instantiate || kind == Kind::Destroy ||
         kind == Kind::LoadScene;
}

// Channel a kind travels on.
inline uint8_t ChannelOf(Kind kind) {
  return kind == Kind::Position || kind == Kind::PositionEvent ? kPositionChannel : kReliableChannel;
}

// ENet disconnect data: the DisconnectCause's number, so a refusal survives a lost Refused.
inline uint32_t DisconnectData(DisconnectCause cause) {
  return static_cast<uint32_t>(cause);
}
DisconnectCause CauseFromDisconnectData(uint32_t data);

// A position datagram outside ENet: the marker, then the key, then one message.
inline constexpr uint8_t kFastPositionMarker = 0x7f;
inline constexpr size_t kFastHeaderBytes = 5;
void WriteFastHeader(uint32_t key, uint8_t (&out)[kFastHeaderBytes]);
// The key and the message of such a datagram; false for any other (an ENet datagram).
bool ReadFastDatagram(std::span<const uint8_t> datagram, uint32_t& key, std::span<const uint8_t>& message);

// "udp://HOST:PORT" -> host and port; false when it is not that form.
bool ParseUrl(std::string_view url, std::string& host, uint16_t& port);

}  // namespace engine::net::wire
