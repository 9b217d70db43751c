// "SettingsScene": the music and sound switches, the picture of this screen's shape class, and
// (when the deployment sets a store link) sharing and rating.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kSettingsSceneName = "SettingsScene";

void BuildSettingsScene(engine::World& world);

}  // namespace app
