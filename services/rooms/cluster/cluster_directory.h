// The directory several room-server nodes share in Redis: which nodes are alive (a heartbeat with
// a time-to-live), which rooms exist on which node (name, node, open, visible, players, maximum),
// and seats claimed for players on their way to another node. Every change that must not race
// (reserving a name, claiming the last seat, redeeming a claim) is one Lua script, so two nodes
// never both take a name or a seat.
//
// Keys, below the prefix: node:<id> (hash: url, region; expires a few seconds after the node's last
// heartbeat), room:<name> (hash: node, open, visible, players, max), open (sorted set, by the time
// it became a candidate, of rooms with a free seat that join random may take), held (sorted set of
// rooms that are full only with claims, by when the first claim runs out), claims:<name> (sorted
// set of claim tokens by expiry), epoch (the directory's generation: a Redis that lost its data has
// none, and the first node to notice makes a new one), recovering (while it lives, no name is
// given out: the nodes are writing their rooms back after a loss), lost:<node> (names another
// node's older room took back from this node). A room counts only while its node's entry lives: the
// scripts check it, so a dead node's rooms leave the directory with the node's entry, and their
// keys, refreshed only now and then by a live node, expire later on their own.
// The scripts touch keys they compute from the prefix, so this wants one Redis (or one hash slot),
// not a Redis cluster.
#pragma once

#include "services/rooms/cluster/redis_link.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rooms::cluster {

struct ClusterOptions {
  RedisAddress redis;
  std::string nodeId;     // unique per node process
  std::string publicUrl;  // where clients reach this node: udp://HOST:PORT
  std::string region;
  std::string prefix = "switchback:rooms:";
  // A node and its rooms leave the directory this long after the node's last heartbeat.
  std::chrono::milliseconds ttl{3000};
  // How long a room's keys outlive the last refresh (a live node refreshes them every third of it).
  std::chrono::milliseconds roomTtl{30000};
  // A seat claimed for a player who is sent to another node is held this long.
  std::chrono::milliseconds claimTtl{10000};
  // Deadline of one call to Redis.
  std::chrono::milliseconds timeout{250};
};

// A room as the directory knows it.
struct SharedRoom {
  std::string name;
  bool open = true;
  bool visible = true;
  int players = 0;  // seats taken on the node that holds it
  int maxPlayers = 0;
  // When the name was reserved, in ms of Redis's clock (0: not known). When two nodes write the
  // same name after the directory lost its data, the older room keeps it.
  long long created = 0;
};

struct SeatClaim {
  std::string room;
  std::string node;     // the node that holds the room
  std::string nodeUrl;  // where to send the player
  std::string token;    // redeemed by that node when the player arrives
};

enum class ClusterStatus {
  Ok,
  NameTaken,    // reserve: the name exists on some node
  NoRoom,       // claim: nothing open with a free seat (named: no such room)
  Full,         // claim named: the room has no free seat or is closed
  Unavailable,  // Redis cannot be reached
  Recovering,   // the directory lost its data and the nodes are writing their rooms back
};
const char* Describe(ClusterStatus status);

// What ClaimOrReserve did: claimed a seat in a waiting room, or reserved the name.
struct ClaimOrReservation {
  ClusterStatus status = ClusterStatus::Unavailable;
  bool reserved = false;  // Ok and true: the name is this node's; Ok and false: `claim` holds a seat
  SeatClaim claim;
};

class ClusterDirectory {
 public:
  explicit ClusterDirectory(ClusterOptions options);

  const ClusterOptions& Options() const { return options_; }
  // Whether the last call reached Redis.
  bool Available() const { return available_; }

  // Registers the node (once a second is right for the default time-to-live) and, every third of
  // the rooms' time-to-live, when the node's entry was missing or when the directory's epoch
  // changed (Redis lost its data), writes the entries of its rooms again. A node that knew the
  // directory before the loss opens the recovery window (a time-to-live long), during which no
  // name is given out, so every live node writes its rooms back before anyone may take their
  // names. False while Redis cannot be reached. The rooms are those this node reserved and
  // updated since; the overload takes their state from `ownRooms` first (a room it did not
  // reserve is not taken up: its name was never, or is no longer, this node's).
  bool Heartbeat();
  bool Heartbeat(const std::vector<SharedRoom>& ownRooms);
  // Names of this node's rooms that an older room of another node holds now (after the directory
  // lost its data, both were written); each is given once. The node must close those rooms.
  std::vector<std::string> TakeLostRooms();
  // Takes the name for a room on this node across all nodes; the creator holds its first seat.
  ClusterStatus Reserve(const SharedRoom& room);
  // Writes open, visible, players and maximum of a room of this node. While Redis cannot be
  // reached it only notes them for the next heartbeat's rewrite (false).
  bool Update(const SharedRoom& room);
  // Frees the name of a room of this node; while Redis cannot be reached, at the next heartbeat
  // that reaches it.
  bool Remove(std::string_view name);
  // Claims a seat in the longest-waiting open, visible room with space on a live node.
  std::pair<ClusterStatus, SeatClaim> ClaimRandom();
  // In one step: claims a seat in the longest-waiting open, visible room of the same maximum with
  // space, or, when there is none, reserves `room`'s name as Reserve does. Two players creating
  // at the same moment on two nodes so end up in one room.
  ClaimOrReservation ClaimOrReserve(const SharedRoom& room);
  // Claims a seat in the named room, wherever it is.
  std::pair<ClusterStatus, SeatClaim> ClaimNamed(std::string_view name);
  // On the node that holds the room: turns a live claim into a taken seat (players + 1).
  bool Redeem(std::string_view room, std::string_view token);
  // Gives a claim back unused (the player gave up on the way).
  bool Release(std::string_view room, std::string_view token);
  // A clean stop: the node and its rooms leave the directory at once.
  void Leave(const std::vector<std::string>& ownRooms);

  // What the directory says about a room, and which nodes are alive (tests, tools).
  std::optional<SharedRoom> Lookup(std::string_view name, std::string* node = nullptr);
  std::vector<std::string> LiveNodes();

 private:
  std::optional<RedisValue> Script(const char* body, std::vector<std::string> args);
  std::pair<ClusterStatus, SeatClaim> Claimed(const std::optional<RedisValue>& reply,
                                              const std::string& token);
  std::string NewToken();
  // Follows the directory's epoch; true when it changed since this node last wrote its rooms.
  std::optional<bool> FollowEpoch(const RedisValue& stored, std::string& epoch);
  // Writes every room of this node; a name an older room holds is lost.
  bool WriteRooms();
  void Lose(const std::string& name);
  // The room with the age this node knows for it.
  SharedRoom Known(const SharedRoom& room) const;

  ClusterOptions options_;
  RedisLink link_;
  bool available_ = false;
  unsigned long long serial_ = 0;
  std::chrono::steady_clock::time_point nextRoomRefresh_{};
  std::string epoch_;                      // the epoch this node's rooms were last written under
  std::map<std::string, SharedRoom> own_;  // this node's rooms as it last wrote them
  std::set<std::string> toRemove_;         // names freed while Redis could not be reached
  std::vector<std::string> lost_;
};

}  // namespace rooms::cluster
