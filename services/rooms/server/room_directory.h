// Where rooms are found, made and closed, and seats claimed. The server asks only this interface,
// so a directory shared by several nodes (rooms and seats in a shared store, names reserved across
// nodes, a join-random answered by a redirect to the node that holds the room) can replace the
// in-process one without touching the message handling.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/rooms/server/room.h"

namespace rooms {

struct RoomRequest {
  std::string name;
  bool visible = true;
  bool open = true;
  uint8_t maxPlayers = 0;  // already capped by the server
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // A room for join random: open, visible and with a free seat (and of this maximum, unless 0);
  // nullptr when none fits.
  virtual Room* FindJoinable(uint8_t maxPlayers = 0) = 0;
  virtual Room* Find(std::string_view name) = 0;
  // Reserves the name and makes the room; nullptr when the name is taken.
  virtual Room* Create(const RoomRequest& request) = 0;
  // Gives a new seat in `room` to `peer` (the caller checked that one is free); its actor number.
  virtual int ClaimSeat(Room& room, PeerId peer, const std::string& identity) = 0;
  // Forgets the room and frees its name.
  virtual void Close(Room& room) = 0;
  virtual size_t Count() const = 0;
  // Calls `visit` for every room (it must not close rooms).
  virtual void ForEach(const std::function<void(Room&)>& visit) = 0;
};

// Rooms of this process only. Join random takes the longest-waiting room that fits (the first
// created), so players gather in the fewest rooms and a waiting player is matched first.
std::unique_ptr<RoomDirectory> MakeLocalRoomDirectory();

}  // namespace rooms
