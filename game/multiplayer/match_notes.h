// A small note over the match when the other side is gone: "Opponent left" when the rival leaves
// the room, "Connection lost" when this device loses the room service. The round itself goes on
// (no win is awarded for a departure); the note tells the player why nothing more comes from the
// other side.
#pragma once

#include <string_view>

#include "engine/core/handle.h"
#include "game/multiplayer/room_listener.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class MatchNotes : public RoomListener {
 public:
  static constexpr std::string_view kOpponentLeft = "Opponent left";
  static constexpr std::string_view kConnectionLost = "Connection lost";

  engine::Ref<engine::SceneObject> note;  // shown with the text
  engine::Ref<engine::Text> text;

  void OnPlayerLeftRoom(const engine::net::Player& player) override;
  void OnDisconnected(engine::net::DisconnectCause cause) override;
  void Show(std::string_view message);
  bool Shown() const;
};

}  // namespace game
