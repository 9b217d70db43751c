// "LeaderboardScene": the board of the game's best scores in a scrolling table, from the
// leaderboard service (made-up rows when no service is installed, as in scene tests).
#pragma once

#include "engine/core/world.h"
#include "engine/device/desktop_leaderboards.h"

namespace app {

inline constexpr const char* kLeaderboardSceneName = "LeaderboardScene";
// The game's board (a scene setting of the board screen and of the round's report).
inline constexpr const char* kLeaderboardId = "switchback.best";

void BuildLeaderboardScene(engine::World& world);

// The menu's trophy button: the service's own view of the board (which opens the board screen on
// this platform), or the screen directly when no service is installed.
void ShowLeaderboard(engine::World& world);

// The desktop leaderboard service's settings: the API client's backend address, the player's
// stored access token, and the board screen as the service's own view.
engine::DesktopLeaderboardsOptions LeaderboardServiceOptions();

}  // namespace app
