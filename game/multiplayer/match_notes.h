// A small note over the match when the other side is gone: "Opponent left" when the rival leaves
// the room, "Connection lost" when this device loses the room service. The round itself goes on
// (no win is awarded for a departure); the note tells the player why nothing more comes from the
// other side. While the rival is only silent (no position for more than kSilentSeconds, its
// character standing where it was last seen) the note says "Waiting for your rival…", and while
// this device reconnects after a drop, "Reconnecting…"; either goes when the rival is heard again.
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
  static constexpr std::string_view kWaitingForRival = "Waiting for your rival…";
  static constexpr std::string_view kReconnecting = "Reconnecting…";
  static constexpr double kSilentSeconds = 1.5;

  engine::Ref<engine::SceneObject> note;  // shown with the text
  engine::Ref<engine::Text> text;

  void OnPlayerLeftRoom(const engine::net::Player& player) override;
  void OnDisconnected(engine::net::DisconnectCause cause) override;
  void EveryFrame() override;
  void Show(std::string_view message);
  bool Shown() const;
  // The note says a departure or a lost connection (final), not a wait.
  bool Final() const { return final_; }

 private:
  bool waiting_ = false;  // the note shows a wait that goes when the rival is heard
  bool final_ = false;
};

}  // namespace game
