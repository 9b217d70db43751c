// The menu's leaderboard and settings buttons, its start-up settings and the first-entry how-to
// overlay.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace app {

void AddMenuShellButtons(engine::World& world, engine::SceneObject& screen);

}  // namespace app
