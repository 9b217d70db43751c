// Builds the leaderboard table once the GameCenter's entries are ready: one row per entry from the
// row template, stacked down the scrolling table's content area, which is then sized to the rows.
// It finds its parts by name: "Canvas" → "TableScoreGlobal" → "Scroll View" → "Viewport" →
// "Content", and the GameCenter on the object "GameCenter".
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/template.h"
#include "engine/ui/rect_transform.h"
#include "game/leaderboards/cell_leaderboard.h"
#include "game/leaderboards/game_center.h"

class LeaderboardController : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> content;
  engine::Ref<GameCenter> gameCenter;
  bool isGeneratedCells = false;
  std::vector<engine::Ref<CellLeaderboard>> cells;
  engine::Template cell;  // the row template (a setting)
  int cellsCount = 0;

  void OnCreate() override;
  void EveryFrame() override;

 private:
  void GenerateCells();
};
