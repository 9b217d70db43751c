// One entry of the leaderboard as the table shows it.
#pragma once

#include <string>

struct LeaderboardPlayer {
  int position = 0;   // 1-based rank
  std::string name;   // who
  std::string score;  // already formatted
};
