// The lobby's status line: what the connection is doing while the player waits for a room, so a
// room service that cannot be reached shows as "Connecting..." instead of a silent screen.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
namespace net {
class RoomClient;
}
}  // namespace engine

namespace game {

class LobbyStatus : public engine::Component {
 public:
  static constexpr std::string_view kConnecting = "Connecting...";
  // No usable room service address in this build's settings: waiting would not help.
  static constexpr std::string_view kNotSetUp = "Two players is not set up here";
  static constexpr std::string_view kFindingRoom = "Finding a room...";
  static constexpr std::string_view kInRoom = "In ";  // followed by the room's name

  engine::Ref<engine::Text> label;
  void EveryFrame() override;
  static std::string TextFor(const engine::net::RoomClient* client);
};

}  // namespace game
