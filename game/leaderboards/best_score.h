// The best score this device knows of, for the leaderboard: the higher of the preferences entry
// "highScore" (written by the two-player round) and the game configuration's "HighScore" (the
// single-player best). Reading "highScore" alone would never put a single-player best on the board.
#pragma once

#include <cstdint>

// The configuration is read only once the player's data has loaded (it is never loaded for this).
std::int32_t BestScoreToReport();
