/*
 * Stateless helpers; the number is drawn without checking for existing rooms, so two devices can
 * draw the same one.
 */
#include "game/multiplayer/room_rules.h"

#include "engine/core/random.h"

namespace game {

std::string RoomName(int number) {
  return "Room" + std::to_string(number);
}

int DrawRoomNumber() {
  return engine::Random::Range(0, 10000);
}

std::string_view TrueFalse(bool value) {
  return value ? "True" : "False";
}

}  // namespace game
