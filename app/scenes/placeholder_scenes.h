// Screens that are not built yet: a title, a line of text and a way back to the menu. Each is
// registered only when no real builder has taken its name.
#pragma once

#include "engine/core/world.h"

namespace app {

inline constexpr const char* kMultiplayerRoundSceneName = "MultiplayerGameScene";

// Registers "GameScene", "GameOverScene", "TutorialScene" and the multiplayer round (build index
// 7) where nothing is registered under those names.
void RegisterPlaceholderScenes(engine::World& world);

}  // namespace app
