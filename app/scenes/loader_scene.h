// The scene the login opens (the SDK settings' main scene): loads the player's game data from the
// backend, then opens the menu.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kLoaderSceneName = "LoaderScene";

void BuildLoaderScene(engine::World& world);

}  // namespace app
