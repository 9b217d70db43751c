/*
 * Starts from the preferences score and raises it to the configuration's score where that is
 * higher: 40 and 65 give 65.
 */
#include "game/leaderboards/best_score.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"

std::int32_t BestScoreToReport() {
  std::int32_t best = engine::Prefs::GetInt(PrefKeys::HighScore, 0);
  if (GameDataManager::HasInstance()) {
    GameDataManager* data = GameDataManager::Instance();
    if (data->isLoaded) {
      // Asking also writes: a missing entry is stored as 0.
      if (auto single = data->GetGameConfig<std::int32_t>(GameConfigKeys::HighScore))
        best = std::max(best, single->ToInt());
    }
  }
  return best;
}
