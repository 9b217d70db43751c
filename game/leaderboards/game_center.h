// The leaderboard service's front end on the board screen: signs the player in, loads the board
// and keeps its entries in `data` for the table; reports the best score and opens the service's
// view. In test mode (the default) it makes up ten entries instead of asking the service.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/leaderboards/leaderboard_player.h"

class GameCenter : public engine::Component {
 public:
  std::string leaderboardName = "leaderboard01";                   // loaded after sign-in, shown
  std::string leaderboardID = "com.company.game.leaderboardname";  // loaded first, reported to, shown
  std::vector<LeaderboardPlayer> data;
  bool dataIsReady = false;
  bool isTestMode = true;

  // What the screen says when no rows come: the sign-in or the load failed (the service is not
  // available), or the board has no scores yet.
  bool signInFailed = false;
  bool loadFailed = false;
  bool loadedEmpty = false;

  void OnFirstFrame() override;
  // Reports the best score (see best_score.h) to `leaderboardID`.
  void ReportScore();
  void ShowLeaderboard();

  // The ten made-up entries of test mode: Player 0 with 234 down to Player 9 with 144.
  static std::vector<LeaderboardPlayer> MadeUpEntries();

 private:
  void SignedIn(bool success);
  void LoadLeaderboard();
};

// Reports `value` to board `id`, with the log lines of a report; failures are only logged.
void ReportScoreTo(const std::string& id, long long value);
