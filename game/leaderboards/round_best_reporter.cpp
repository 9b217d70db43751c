/*
 * Checks once, on the screen's first frame, and reports only if a board is set and the round
 * reached the best.
 */
#include "game/leaderboards/round_best_reporter.h"

#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/leaderboards/best_score.h"
#include "game/leaderboards/game_center.h"

bool RoundBestReporter::RoundRaisedBest() {
  if (!GameDataManager::HasInstance() || !GameDataManager::Instance()->isLoaded) return false;
  GameDataManager* data = GameDataManager::Instance();
  const auto current = data->GetGameConfig<std::int32_t>(GameConfigKeys::CurrentScore);
  const auto best = data->GetGameConfig<std::int32_t>(GameConfigKeys::HighScore);
  // Equality counts because the stored best may already include this round: 50 against 50 reports,
  // 49 against 50 doesn't.
  return current && best && current->ToInt() > 0 && current->ToInt() >= best->ToInt();
}

void RoundBestReporter::OnFirstFrame() {
  if (!leaderboardID.empty() && RoundRaisedBest()) ReportScoreTo(leaderboardID, BestScoreToReport());
}
