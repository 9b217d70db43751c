// The line the board screen shows instead of rows: "Loading..." while it waits, then why no rows
// came (the service is not available, or nobody has a score yet); hidden once rows are shown.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"
#include "game/leaderboards/game_center.h"

class LeaderboardStatus : public engine::Component {
 public:
  static constexpr const char* kLoading = "Loading...";
  static constexpr const char* kNotAvailable = "The leaderboard is not available right now.";
  static constexpr const char* kEmpty = "No scores yet. Play a round!";

  engine::Ref<GameCenter> gameCenter;
  engine::Ref<engine::Text> label;

  void EveryFrame() override;
};
