// The two-player round (build index 7): the match itself (game/multiplayer), its HUD with the tap
// area, score, coins, pause and the two paid buffs, the pause screen counting 00:05 down, the win
// and lose panels whose button goes back to the menu leaving the room, the note shown while the
// rival is silent, and the panel that ends the match when the rival or the connection is gone.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kMatchSceneName = "MultiplayerGameScene";

void BuildMatchScene(engine::World& world);

}  // namespace app
