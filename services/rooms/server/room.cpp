/*
 * Searches a room's seats and objects front to back; the pointers returned lead into those
 * containers, so adding or removing elements can end them.
 */
#include "services/rooms/server/room.h"

#include <algorithm>

namespace rooms {

int Room::ActiveCount() const {
  return static_cast<int>(
      std::count_if(seats.begin(), seats.end(), [](const Seat& s) { return s.Active(); }));
}

Seat* Room::SeatOf(int actor) {
  for (auto& seat : seats)
    if (seat.actor == actor) return &seat;
  return nullptr;
}

// Needs a nonzero peer: 0 matches the first kept seat.
Seat* Room::SeatOfPeer(PeerId peer) {
  for (auto& seat : seats)
    if (seat.peer == peer) return &seat;
  return nullptr;
}

// An empty identity matches nothing, so players without one cannot take each other's seats.
Seat* Room::InactiveSeatFor(const std::string& identity) {
  for (auto& seat : seats)
    if (!identity.empty() && !seat.Active() && seat.identity == identity) return &seat;
  return nullptr;
}

int Room::LowestActiveActor() const {
  // 0 stands for none yet: active actors 3 and 2 give 3, then 2.
  int lowest = 0;
  for (const auto& seat : seats)
    if (seat.Active() && (lowest == 0 || seat.actor < lowest)) lowest = seat.actor;
  return lowest;
}

CachedObject* Room::Object(uint32_t viewId) {
  for (auto& object : objects)
    if (object.viewId == viewId) return &object;
  return nullptr;
}

void Room::RemoveObject(uint32_t viewId) {
  std::erase_if(objects, [&](const CachedObject& o) { return o.viewId == viewId; });
}

}  // namespace rooms
