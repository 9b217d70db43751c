/*
 * Runs the daily allowance check as a chain. GetTime stores the backend's date and starts Daily;
 * Daily starts ReadDay and waits on getDay; ReadDay loads the stored day into prevDay and lowers
 * the flag. Daily then compares the two days and writes the new day and the allowance.
 */
#include "game/data/time_manager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/records.h"

namespace {
constexpr double kStepSeconds = 0.1;  // real seconds between the steps of the check
}

void TimeManager::OnFirstFrame() {
  GetTime([](DateTime) {});
}

void TimeManager::GetTime(std::function<void(DateTime)> action) {
  engine::Ref<TimeManager> self(this);
  OrvikSDK::ApiConnection::GetCurrentTime<TimeResponse>(
      [self, action = std::move(action)](TimeResponse answer) {
        TimeManager* manager = self.Get();
        // A failed answer, an unreadable date or a destroyed manager ends the chain here: `action`
        // is not called and no check starts.
        if (manager == nullptr || !answer.success) return;
        auto parsed = ParseDateText(answer.date);
        if (!parsed) return;
        manager->dateTime = *parsed;
        engine::log::Info("Server time {}", FormatDateText(manager->dateTime));
        if (action) action(manager->dateTime);
        manager->StartRoutine(manager->Daily());
      });
}

engine::Routine TimeManager::Daily() {
  // Raised before ReadDay starts, because the wait below ends when ReadDay lowers it. Without that
  // wait the comparison could use an old prevDay.
  getDay = true;
  timer = 0;
  StartRoutine(ReadDay());
  co_await engine::Until([this] { return !getDay; });
  co_await engine::RealSeconds(kStepSeconds);
  GameDataManager& data = *GameDataManager::Instance();
  const int today = DayOfMonth(dateTime);
  // No day of the month is 0, so 0 marks a player with no stored day; ReadDay stores that 0 when
  // the entry is missing.
  if (prevDay == 0) {
    data.UpdateGameConfig(GameConfigKeys::PreviousDay, today);
    co_await engine::RealSeconds(kStepSeconds);
    data.UpdateGameConfig(GameConfigKeys::CollectableCoinAmount, coinDaily);
    co_return;
  }
  // A stored 14 on the 14th changes nothing; on the 15th the day becomes 15 and the amount becomes
  // coinDaily.
  if (prevDay == today) co_return;
  co_await engine::RealSeconds(kStepSeconds);
  data.UpdateGameConfig(GameConfigKeys::PreviousDay, today);
  co_await engine::RealSeconds(kStepSeconds);
  data.UpdateGameConfig(GameConfigKeys::CollectableCoinAmount, coinDaily);
}

engine::Routine TimeManager::ReadDay() {
  co_await engine::EndOfFrame();
  timer += GetWorld().Time().deltaTime;
  if (auto entry = GameDataManager::Instance()->GetGameConfig<int>(GameConfigKeys::PreviousDay, 0))
    prevDay = entry->ToInt();
  co_await engine::RealSeconds(kStepSeconds);
  engine::log::Info("Previous day {}", prevDay);
  getDay = false;
}
