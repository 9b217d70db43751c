/*
 * Keeps the rooms of one process in a list, in creation order, with a hash index from name to list
 * position. Create adds to both and Close removes from both, so the two stay in step. List nodes
 * do not move, so a Room pointer stays good until that room is closed.
 */
#include <list>
#include <unordered_map>

#include "services/rooms/server/room_directory.h"

namespace rooms {
namespace {

class LocalRoomDirectory final : public RoomDirectory {
 public:
  // Full counts kept seats too: with a maximum of 4, two active and two kept seats rule the room
  // out.
  Room* FindJoinable(uint8_t maxPlayers) override {
    for (auto& room : rooms_)  // creation order: the longest-waiting room first
      if (room.open && room.visible && !room.Full() && room.ActiveCount() > 0 &&
          (maxPlayers == 0 || room.maxPlayers == maxPlayers))
        return &room;
    return nullptr;
  }

  Room* Find(std::string_view name) override {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &*it->second;
  }

  Room* Create(const RoomRequest& request) override {
    if (byName_.count(request.name)) return nullptr;
    rooms_.emplace_back();
    Room& room = rooms_.back();
    room.name = request.name;
    room.visible = request.visible;
    room.open = request.open;
    room.maxPlayers = request.maxPlayers;
    room.createdSerial = ++serial_;
    byName_.emplace(room.name, std::prev(rooms_.end()));
    return &room;
  }

  int ClaimSeat(Room& room, PeerId peer, const std::string& identity) override {
    Seat seat;
    // Numbers only go up, so appending keeps seats in actor order; the append may move them,
    // ending earlier Seat pointers.
    seat.actor = room.nextActor++;
    seat.peer = peer;
    seat.identity = identity;
    room.seats.push_back(std::move(seat));
    return room.seats.back().actor;
  }

  void Close(Room& room) override {
    auto it = byName_.find(room.name);
    if (it == byName_.end()) return;
    // Copied out first, since erasing the index entry ends `it`; `room` itself dangles after the
    // list erase.
    auto where = it->second;
    byName_.erase(it);
    rooms_.erase(where);
  }

  size_t Count() const override { return rooms_.size(); }

  void ForEach(const std::function<void(Room&)>& visit) override {
    for (auto& room : rooms_)
      visit(room);
  }

 private:
  std::list<Room> rooms_;
  std::unordered_map<std::string, std::list<Room>::iterator> byName_;
  uint64_t serial_ = 0;
};

}  // namespace

std::unique_ptr<RoomDirectory> MakeLocalRoomDirectory() {
  return std::make_unique<LocalRoomDirectory>();
}

}  // namespace rooms
