// What the room server's source files share: a connection as the server holds it, and the rules
// of view ids and room names that every request is checked against.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "engine/net/room_protocol.h"
#include "services/rooms/server/room_server.h"

namespace rooms {

// The protocol's names as every server file writes them.
using engine::net::DisconnectCause;
using engine::net::RpcTarget;
namespace ErrorCode = engine::net::ErrorCode;
namespace wire = engine::net::wire;
using wire::Kind;
using wire::Message;

// Several nodes: how often a node renews its entries, and how long they live without renewal.
inline constexpr double kHeartbeatSeconds = 1.0;
inline constexpr std::chrono::milliseconds kDirectoryTtl{3000};

inline bool IsSceneView(uint32_t viewId) {
  return viewId <= engine::net::kMaxSceneViewId;
}
inline int OwnerOf(uint32_t viewId) {
  return static_cast<int>(viewId >> engine::net::kActorShift);
}

inline bool UsableName(std::string_view name) {
  if (name.empty() || name.size() > engine::net::wire::kMaxNameBytes) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

struct RoomServer::Peer {
  PeerId id = 0;
  ENetPeer* enet = nullptr;
  uint32_t address = 0;
  bool welcomed = false;
  bool checking = false;           // the token is being checked
  bool awaitingDirectory = false;  // a room request waits for the shared directory
  bool closing = false;            // kicked: nothing more is read from it
  std::string identity;            // who the player is: a ticket's user, or a guest of this server; never ""
  std::string session;             // the secret of its session (sessions_), once welcomed
  double lastHeard = 0;            // the last time anything (a message, the transport's pings) came
  Room* room = nullptr;
  int actor = 0;
  double connectedAt = 0;
  double lastMessage = 0;
  double allowance = 0;  // messages it may still send now (a token bucket)
  double lastRefill = 0;
  uint32_t fastKey = 0;      // its positions' key outside ENet (0: none given)
  bool sendsFast = false;    // it has sent one that way: it gets the others' positions so too
  uint32_t fastHeardAt = 0;  // when ENet was last told a datagram outside it came (ENet's clock, ms)
};

}  // namespace rooms
