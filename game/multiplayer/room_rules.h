// The small rules of matchmaking that every device applies alike: how a new room is named and how
// the lobby writes a connection state in its log.
#pragma once

#include <string>
#include <string_view>

namespace game {

// "Room" followed by the number in plain decimal (Room42).
std::string RoomName(int number);
// A room number drawn uniformly from 0 to 9999.
int DrawRoomNumber();
// "True" or "False", the way the lobby's log writes a connection state.
std::string_view TrueFalse(bool value);

}  // namespace game
