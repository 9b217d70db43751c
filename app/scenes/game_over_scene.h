// After a round: the last and the best score, and the way back to the menu.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kGameOverSceneName = "GameOverScene";

void BuildGameOverScene(engine::World& world);

}  // namespace app
