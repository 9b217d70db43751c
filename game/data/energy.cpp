/*
 * Spends, buys and regenerates energy points and shows them. The count and dates live twice, in
 * the members and in the game configuration, and Load overwrites the members from the
 * configuration on a timer and after each data load. A change therefore has to be stored at once,
 * or the next Load undoes it. Restoring is a routine that runs once a frame while the count is
 * below the maximum, and isRestoring keeps UseEnergy and BuyEnergy from starting a second one.
 */
#include "game/data/energy.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/data/config_keys.h"
#include "game/data/countdown_text.h"
#include "game/data/data_manager.h"
#include "game/data/game_data_manager.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/records.h"

namespace {

// The bar shows the count, plus how far the next point has come: never a whole point more, so
// 4 of 5 with a point on its way still reads as less than full.
constexpr double kMostOfAPoint = 0.95;

// Gives an empty text when the manager returns no entry, which the date readers treat as "no
// date".
std::string ConfigText(std::string_view key) {
  auto entry = GameDataManager::Instance()->GetGameConfig<std::string>(key, std::string());
  return entry ? entry->ToText() : std::string();
}

}  // namespace

void Energy::OnActivate() {
  // The record manager listens first, so this reads the freshly loaded record.
  GameDataManager::Instance();
  loadedListener_ = DataManager::Instance()->OnLoadedData.AddListener([this] { Load(); });
  Load();
  InvokeRepeating("Load", kLoadPeriod, kLoadPeriod, [this] { Load(); });
}

void Energy::OnDeactivate() {
  // The data manager may already be gone at this point, hence the check before it is asked for.
  if (DataManager::HasInstance()) DataManager::Instance()->OnLoadedData.RemoveListener(loadedListener_);
  CancelInvoke("Load");
  isRestoring = false;  // routines end with the deactivation
  makeIt = false;
}

void Energy::OnFirstFrame() {
  // maxEnergy is the fallback for a missing entry, so a new player starts with a full count.
  if (auto entry = GameDataManager::Instance()->GetGameConfig<int>(ConfigKeys::CurrentEnergy(), maxEnergy))
    currentEnergy = entry->ToInt();
  StartRestoring();
  UpdateEnergy();
  if (auto* slider = LifeCountBackground.Get()) {
    slider->SetMaxValue(static_cast<float>(maxEnergy));
    slider->SetValue(static_cast<float>(currentEnergy));
  }
  Invoke("UpdateEnergyTimer", 0.5, [this] { UpdateEnergyTimer(); });
}

// The clock answer arrives later, so the dates below are read against the time from an earlier
// answer. Until the next answer, currentTime stands still.
void Energy::Load() {
  // The answer can come after this object is destroyed; the handle then gives null and the answer
  // is dropped.
  engine::Ref<Energy> self(this);
  OrvikSDK::ApiConnection::GetCurrentTime<TimeResponse>([self](TimeResponse answer) {
    if (Energy* energy = self.Get(); energy != nullptr && !answer.date.empty())
      energy->currentTime = ReadDateText(answer.date, energy->currentTime);
  });
  GameDataManager& data = *GameDataManager::Instance();
  if (auto entry = data.GetGameConfig<int>(ConfigKeys::CurrentEnergy(), maxEnergy))
    currentEnergy = entry->ToInt();
  nextEnergyTime = ReadDateText(ConfigText(ConfigKeys::NextEnergyClaimTime()), currentTime);
  const std::string last = ConfigText(ConfigKeys::LastEnergyClaimTime());
  lastEnergyEmpty_ = last.empty();
  lastEnergyTime = ReadDateText(last, currentTime);
}

void Energy::StoreEnergy() {
  GameDataManager::Instance()->UpdateGameConfig(ConfigKeys::CurrentEnergy(), currentEnergy);
}

void Energy::StoreDate(std::string_view key, const std::string& text) {
  GameDataManager::Instance()->UpdateGameConfig(key, text);
}

void Energy::UseEnergy(std::int32_t amount) {
  // A cost above the count is refused whole: nothing is stored and no animation runs.
  if (currentEnergy - amount < 0) {
    engine::log::Info("Insufficient Energy!!");
    return;
  }
  currentEnergy -= amount;
  StoreEnergy();
  UpdateEnergy();
  StartRoutine(AnimateSlider(LifeCountBackground, makeIt, 10, 0.03, -0.1f));
  // A running routine already has a countdown, which spending another point must not restart.
  if (isRestoring) return;
  // True when the count is now one below the maximum, as in 5 to 4 of 5. The countdown starts
  // here, with the next point due 480 s from the current backend time.
  if (maxEnergy == currentEnergy + 1) {
    nextEnergyTime = currentTime + std::chrono::seconds(restoreDuration);
    StoreDate(ConfigKeys::NextEnergyClaimTime(), FormatDateText(nextEnergyTime));
  }
  StartRestoring();
}

// The maximum is no limit here: buying 3 at 4 of 5 gives 7. The lower check matters for negative
// amounts.
void Energy::BuyEnergy(std::int32_t amount) {
  if (currentEnergy + amount < 0) {
    engine::log::Info("Insufficient Energy!!");
    return;
  }
  currentEnergy += amount;
  StoreEnergy();
  UpdateEnergy();
  StartRoutine(AnimateSlider(LifeCountBackground, makeIt, 20, 0.05, 0.1f));
  if (isRestoring) return;
  if (maxEnergy == currentEnergy + 1) {
    nextEnergyTime = currentTime + std::chrono::seconds(restoreDuration);
    StoreDate(ConfigKeys::NextEnergyClaimTime(), FormatDateText(nextEnergyTime));
  }
  StartRestoring();
}

void Energy::StartRestoring() {
  StartRoutine(Restoring());
}

engine::Routine Energy::Restoring() {
  UpdateEnergyTimer();
  isRestoring = true;
  const std::chrono::seconds period(restoreDuration);
  while (true) {
    // Ends the routine at a full count; a later UseEnergy or BuyEnergy starts a new one.
    if (currentEnergy >= maxEnergy) {
      isRestoring = false;
      co_return;
    }
    bool added = false;
    // Catches up on several points at once. With 1 of 5, both dates at 10:00:00 and the clock at
    // 10:20:00, the next date moves to 10:08, 10:16 and 10:24, giving three points. With an empty
    // last date, the new date is counted from now, so one point is added and the loop ends. The
    // strict comparison adds nothing while both times are still the minimum date.
    while (currentTime > nextEnergyTime && currentEnergy < maxEnergy) {
      ++currentEnergy;
      StoreEnergy();
      UpdateEnergy();
      nextEnergyTime = std::max(LastEnergyTime(), nextEnergyTime) + period;
      added = true;
    }
    // Without storing the moved date, the next Load would bring the old one back and grant the
    // same points again. Skipping this when nothing was added avoids marking the data dirty every
    // frame.
    if (added) {
      StoreDate(ConfigKeys::LastEnergyClaimTime(), FormatDateText(currentTime + period));
      StoreDate(ConfigKeys::NextEnergyClaimTime(), FormatDateText(nextEnergyTime));
    }
    UpdateEnergyTimer();
    UpdateEnergy();
    co_await engine::NextFrame();
  }
}

void Energy::UpdateEnergy() {
  if (auto* label = energyText.Get())
    label->text = std::to_string(currentEnergy) + "/" + std::to_string(maxEnergy);
}

void Energy::UpdateEnergyTimer() {
  if (currentEnergy < maxEnergy) {
    const auto span = nextEnergyTime - currentTime;
    // Minutes and two-digit seconds: 8 min 5 s reads "08:05".
    if (auto* label = timerText.Get()) label->text = CountdownText(span, 2, 2);
    // The bar is left alone while makeIt is set, the flag that is also handed to the slider
    // animation.
    if (auto* slider = LifeCountBackground.Get(); slider != nullptr && !makeIt) {
      // The lower bound of 1 avoids dividing by zero when restoreDuration is 0. With 4 points and
      // 120 s left of 480, the fraction is 0.75 and the bar stands at 4.75.
      const double period = std::max<double>(restoreDuration, 1);
      const double fraction =
          std::clamp((period - static_cast<double>(span.count())) / period, 0.0, kMostOfAPoint);
      slider->SetValue(static_cast<float>(currentEnergy + fraction));
    }
    return;
  }
  if (auto* label = timerText.Get()) label->text = "Full";
  // Bought points above the maximum still show as a full bar.
  if (auto* slider = LifeCountBackground.Get()) slider->SetValue(static_cast<float>(maxEnergy));
  // Stored only when they differ, so a full count does not mark the data dirty every time.
  for (std::string_view key : {ConfigKeys::LastEnergyClaimTime(), ConfigKeys::NextEnergyClaimTime()}) {
    if (!ConfigText(key).empty()) StoreDate(key, std::string());
  }
}
