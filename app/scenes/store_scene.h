// The store screen ("StoreScene"): the skin cards, browsing, selecting and buying.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kStoreSceneName = "StoreScene";

void BuildStoreScene(engine::World& world);

}  // namespace app
