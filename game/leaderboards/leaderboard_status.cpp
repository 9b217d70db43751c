/*
 * Works the line out afresh each frame from GameCenter's flags: existing rows win and hide the
 * label, a failure outranks an empty board, and anything else counts as loading.
 */
#include "game/leaderboards/leaderboard_status.h"

#include "engine/core/scene_object.h"

void LeaderboardStatus::EveryFrame() {
  const GameCenter* center = gameCenter.Get();
  engine::Text* text = label.Get();
  if (!center || !text) return;
  if (center->dataIsReady && !center->data.empty()) {
    if (text->Object().ActiveSelf()) text->Object().SetActive(false);
    return;
  }
  if (center->signInFailed || center->loadFailed)
    text->text = kNotAvailable;
  else if (center->loadedEmpty || center->dataIsReady)
    text->text = kEmpty;
  else
    text->text = kLoading;
}
