// The single-player round's scene: the round itself (game/round) with its HUD, the tap-to-turn
// area, the buff buttons, the continue offer's panel and the pause screen.
#pragma once

#include "engine/core/world.h"

namespace game {
class ReplayPlayer;
}

namespace app {

inline constexpr const char* kGameSceneName = "GameScene";

void BuildGameScene(engine::World& world);

// The next game scene plays this recording instead of its player (--replay on screen); nullptr
// again for rounds that are played.
void PlayRecordingInNextRound(game::ReplayPlayer* player);

}  // namespace app
