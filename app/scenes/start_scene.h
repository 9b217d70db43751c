// The first scene: the SDK manager with its canvas and popup templates, the launcher login with its
// three panels (initialising, install the launcher, open the game from the launcher). The login
// opens the main scene named in the SDK settings once the player is signed in.
#pragma once

#include "engine/core/world.h"
#include "sdk/manager/orvik_sdk_manager.h"

namespace app {

inline constexpr const char* kStartSceneName = "StartScene";

void BuildStartScene(engine::World& world);

// The SDK manager with its canvas and popup templates (part of the first scene).
OrvikSDK::OrvikSDKManager& AddSdkManager(engine::World& world);

}  // namespace app
