/*
 * Finds its parts once at creation, then checks GameCenter each frame until the entries are ready
 * and builds the rows from them. Setting isGeneratedCells ends that polling, so entries that
 * change in `data` afterwards don't reach the table. A missing part is logged and leaves the table
 * unbuilt.
 */
#include "game/leaderboards/leaderboard_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

void LeaderboardController::OnCreate() {
  engine::World& world = GetWorld();
  engine::SceneObject* at = world.Find("Canvas");
  // A null is carried through the rest of the walk, so a missing link at any depth leaves
  // `content` unset without a crash.
  for (const char* name : {"TableScoreGlobal", "Scroll View", "Viewport", "Content"})
    at = at ? at->FindChild(name) : nullptr;
  if (at && at->GetComponent<engine::RectTransform>()) content = *at->GetComponent<engine::RectTransform>();
  if (engine::SceneObject* holder = world.Find("GameCenter"))
    if (GameCenter* center = holder->GetComponent<GameCenter>()) gameCenter = *center;
  if (!content.Get() || !gameCenter.Get())
    engine::log::Warning("leaderboard table: its content or GameCenter is missing");
}

void LeaderboardController::EveryFrame() {
  const GameCenter* center = gameCenter.Get();
  if (isGeneratedCells || !center || !center->dataIsReady) return;
  isGeneratedCells = true;
  GenerateCells();
}

void LeaderboardController::GenerateCells() {
  engine::RectTransform* area = content.Get();
  const GameCenter* center = gameCenter.Get();
  if (!area || !center) return;
  cellsCount = static_cast<int>(center->data.size());
  cells.assign(cellsCount, {});
  float rowHeight = 0;
  for (int i = 0; i < cellsCount; ++i) {
    engine::SceneObject& copy = GetWorld().Instantiate(cell, &area->Object().transform);
    CellLeaderboard* row = copy.GetComponent<CellLeaderboard>();
    auto* rect = copy.GetComponent<engine::RectTransform>();
    if (!row || !rect) continue;
    if (i == 0) rowHeight = row->height;
    // Rows hang from the content's top edge (+y is down): the first one's centre half a row
    // down, each next one a row lower.
    rect->anchorMin = {0, 0};
    // Anchors at x 0 and 1 tie the row to both sides of the content.
    rect->anchorMax = {1, 0};
    rect->pivot = {0.5f, 0.5f};
    // With rows 100 high the centres lie at 50, 150 and 250, and three rows make the content 300
    // tall.
    rect->anchoredPosition = {0, rowHeight / 2 + rowHeight * static_cast<float>(i)};
    copy.transform.SetLocalScale({1, 1, 1});
    const LeaderboardPlayer& entry = center->data[i];
    row->SetTextPosition(std::to_string(entry.position), entry.name, entry.score);
    if (i == cellsCount - 1) row->HideSeparator();
    cells[i] = *row;
  }
  // The content is as tall as its rows; its width is left as it is.
  area->sizeDelta.y = rowHeight * static_cast<float>(cellsCount);
}
