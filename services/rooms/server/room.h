// One room as the server holds it: its options, its seats (active players and seats kept for
// players who left inactive), the room master, and what a late joiner must replay (the current
// scene and the objects instantiated since it loaded). Plain data; the server changes it on its
// one thread.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace rooms {

using PeerId = uint32_t;  // the server's serial number of a connection; 0: none

// Where a player's positions go outside ENet, kept in its seat once it sends its own so: relaying a
// position then touches the room and nothing of the connection.
struct FastRoute {
  PeerId peer = 0;  // whose it is: good only while that player holds the seat
  uint32_t key = 0;
  uint32_t host = 0;
  uint16_t port = 0;
  int socket = -1;
};

struct Seat {
  int actor = 0;
  PeerId peer = 0;           // 0 while the seat is kept for an inactive player
  std::string identity;      // who may take an inactive seat back (the player, never a token)
  double inactiveUntil = 0;  // server time when a kept seat is given up
  bool held = false;         // kept for a dropped link: the others have not been told it left
  // The seat's room stream: how many room messages were sent to it, and the newest of them
  // (encoded), replayed to a player who takes the seat back after a drop.
  uint32_t streamCount = 0;
  uint32_t requestsHeard = 0;  // room requests received from its player (its own stream)
  std::deque<std::vector<uint8_t>> recent;
  FastRoute fast;
  bool Active() const { return peer != 0; }
  bool SendsFast() const { return fast.peer != 0 && fast.peer == peer; }
};

struct CachedObject {
  uint32_t viewId = 0;
  int owner = 0;
  std::vector<uint8_t> instantiated;  // the encoded Instantiated message, replayed to late joiners
};

struct Room {
  std::string name;
  bool visible = true;
  bool open = true;
  uint8_t maxPlayers = 0;  // never 0 here: the server's cap replaces 0
  int nextActor = 1;
  int master = 0;  // actor number of the room master, 0 while no player is active
  uint64_t createdSerial = 0;
  std::vector<Seat> seats;                    // by actor number
  std::optional<std::vector<uint8_t>> scene;  // the encoded SceneLoaded of the current scene
  std::deque<CachedObject> objects;           // in instantiation order, newest last
  // For the metrics: every seat was taken once (a match began), and a dropped player's seat was
  // given up (the match was abandoned).
  bool matchStarted = false;
  bool playerLost = false;

  int ActiveCount() const;
  bool Full() const { return seats.size() >= maxPlayers; }
  Seat* SeatOf(int actor);
  Seat* SeatOfPeer(PeerId peer);
  Seat* InactiveSeatFor(const std::string& identity);
  // The active player with the lowest actor number (0 when none).
  int LowestActiveActor() const;
  CachedObject* Object(uint32_t viewId);
  void RemoveObject(uint32_t viewId);
};

}  // namespace rooms
