// The menu: Exp and backend coin balances, energy with its countdown and bar, lives, the play
// button ("ButtonStart") and the energy shop shown when no energy is left.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kMenuSceneName = "MenuScene";

void BuildMenuScene(engine::World& world);

}  // namespace app
