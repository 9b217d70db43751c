// What the player is told when the other side goes quiet or goes. While the rival is only silent
// (no position for more than kSilentSeconds, its character standing where it was last seen) a
// small note says "Waiting for your rival…", and while this device reconnects after a drop,
// "Reconnecting…"; either goes when the rival is heard again. When the rival leaves the room for
// good ("Opponent left") or this device loses the room service ("Connection lost"), the match is
// over without a winner: the controller shows its departure panel with those words (no win is
// awarded for a departure). A match already decided keeps its panel and hears no more notes.
#pragma once

#include <string_view>

#include "engine/core/handle.h"
#include "game/multiplayer/room_listener.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class GameControllerMultiplayer;

class MatchNotes : public RoomListener {
 public:
  static constexpr std::string_view kOpponentLeft = "Opponent left";
  static constexpr std::string_view kConnectionLost = "Connection lost";
  static constexpr std::string_view kWaitingForRival = "Waiting for your rival…";
  static constexpr std::string_view kReconnecting = "Reconnecting…";
  static constexpr double kSilentSeconds = 1.5;

  engine::Ref<engine::SceneObject> note;  // shown with the text
  engine::Ref<engine::Text> text;
  engine::Ref<GameControllerMultiplayer> controller;  // the match ended by a departure

  void OnPlayerLeftRoom(const engine::net::Player& player) override;
  void OnDisconnected(engine::net::DisconnectCause cause) override;
  void EveryFrame() override;
  void Show(std::string_view message);
  bool Shown() const;
  // The note says a departure or a lost connection (final), not a wait.
  bool Final() const { return final_; }

 private:
  // The match is over for good: the note goes and the controller shows what happened.
  void Departed(std::string_view what);
  bool Decided() const;

  bool waiting_ = false;  // the note shows a wait that goes when the rival is heard
  bool final_ = false;
};

}  // namespace game
