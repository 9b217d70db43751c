// The app-wide music, sound and haptics components, placed in a scene: the first ones survive
// every scene change and later copies remove themselves.
#pragma once

#include "engine/core/world.h"

namespace app {

void AddShellServices(engine::World& world);

}  // namespace app
