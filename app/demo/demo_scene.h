// The engine demo: a small scene that exercises the core (templates, routines, delayed calls,
// the time scale). `switchback --demo`.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kDemoSceneName = "DemoScene";

// Registers the demo scene with the world's scene registry.
void RegisterDemoScene(engine::World& world);

}  // namespace app
