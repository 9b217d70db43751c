// The two-player lobby: connects to the room service, finds or makes a room, and shows the waiting
// room (players "1:2", the countdown) until the room master starts the match. Cancel returns to
// the menu.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kLobbySceneName = "LobbyScene";

void BuildLobbyScene(engine::World& world);

}  // namespace app
