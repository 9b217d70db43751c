/*
 * Counts the lives, gives spent ones back as the backend's clock passes their due time, and draws
 * the count, the countdown and the bar. Time is taken from dateTimeCont, which FetchClock fills
 * from the health answer. Load copies the configuration entries into the fields, the other methods
 * work on those fields, and Save writes them back. Restoring is the long-running routine: it ends
 * once the count reaches the maximum, and UseLives and BuyLives start it again when isRestoring is
 * false.
 */
#include "game/data/lives_manager.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/http/http_client.h"
#include "game/data/countdown_text.h"
#include "game/data/data_manager.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "sdk/api/api_connection.h"

namespace {

// The date is cut out by position, not by member name, so these two numbers hold only while the
// text before the date keeps its length.
constexpr std::size_t kDateAt = 47;
constexpr std::size_t kDateLength = 19;

std::string ConfigText(std::string_view key) {
  auto entry = GameDataManager::Instance()->GetGameConfig(key);
  return entry ? entry->ToText() : std::string();
}

}  // namespace

std::string LivesManager::DateFromHealthAnswer(const std::string& body) {
  // A body needs 47 + 19 = 66 characters. Without the test, one of 50 would give a 3-character
  // piece and one shorter than 47 would make substr throw.
  if (body.size() < kDateAt + kDateLength) return {};
  return body.substr(kDateAt, kDateLength);
}

void LivesManager::OnActivate() {
  // The record manager listens first, so this reads the freshly loaded record.
  GameDataManager::Instance();
  loadedListener_ = DataManager::Instance()->OnLoadedData.AddListener([this] { Load(); });
}

void LivesManager::OnDeactivate() {
  if (DataManager::HasInstance()) DataManager::Instance()->OnLoadedData.RemoveListener(loadedListener_);
  // Restoring clears this flag only on reaching the maximum. Left set, it would keep UseLives and
  // BuyLives from starting the routine again.
  isRestoring = false;
  makeIt = false;
}

void LivesManager::OnFirstFrame() {
  GameDataManager& data = *GameDataManager::Instance();
  data.UpdateGameConfig(GameConfigKeys::MaxLives, maxLives);
  // Has to come before Load: a missing entry is stored here as -1, while Load's own call, having
  // no default, would store 0.
  data.GetGameConfig<int>(GameConfigKeys::CurrentLives, -1);
  Load();
  StartRestoring();
  // With a full count Restoring ends before it asks for the time, so this fetch is what gives
  // UseLives a clock to count from.
  StartRoutine(FetchClock());
  UpdateLives();
  if (auto* slider = LifeCountBackground.Get()) {
    slider->SetMaxValue(static_cast<float>(maxLives));
    slider->SetValue(static_cast<float>(currentLives));
    engine::log::Info("{}/t{}/t{}/t{}", maxLives, currentLives, slider->maxValue(), slider->value());
  }
}

void LivesManager::Load() {
  // While the cheat flag is set there is no entry, and the count in memory stays as it is.
  if (auto entry = GameDataManager::Instance()->GetGameConfig<int>(GameConfigKeys::CurrentLives))
    currentLives = entry->ToInt();
  nextLiveTime = ReadDateText(ConfigText(GameConfigKeys::NextLiveTime), dateTimeCont);
  lastLiveTime = ReadDateText(ConfigText(GameConfigKeys::LastLiveTime), dateTimeCont);
}

void LivesManager::Save() {
  GameDataManager& data = *GameDataManager::Instance();
  data.UpdateGameConfig(GameConfigKeys::CurrentLives, currentLives);
  data.UpdateGameConfig(GameConfigKeys::NextLiveTime, FormatDateText(nextLiveTime));
  data.UpdateGameConfig(GameConfigKeys::LastLiveTime, FormatDateText(lastLiveTime));
}

// Sends the request and then waits frame by frame for the answer. The flag is shared between
// routine and callback, so it lives as long as either of them needs it.
engine::Routine LivesManager::FetchClock() {
  auto done = std::make_shared<bool>(false);
  engine::HttpRequest request;
  request.url = OrvikSDK::ApiConnection::BaseURL + "/health";
  engine::Ref<LivesManager> self(this);
  // The flag is raised before the early returns, so a failed request ends the wait too.
  // dateTimeCont then keeps its previous value.
  engine::HttpClient::Shared().Send(std::move(request), [self, done](engine::HttpResult result) {
    *done = true;
    LivesManager* lives = self.Get();
    if (lives == nullptr) return;
    if (result.outcome != engine::HttpOutcome::Answered || result.status >= 400) {
      engine::log::Warning("Lives clock: {}",
                           result.error.empty() ? std::to_string(result.status) : result.error);
      return;
    }
    lives->_tempdateCont = DateFromHealthAnswer(result.body);
    if (auto parsed = ParseDateText(lives->_tempdateCont)) lives->dateTimeCont = *parsed;
  });
  while (!*done)
    co_await engine::NextFrame();
}

void LivesManager::StartRestoring() {
  StartRoutine(Restoring());
}

engine::Routine LivesManager::Restoring() {
  UpdateLivesTimer();
  isRestoring = true;
  const std::chrono::seconds period(waitingTimer);
  while (true) {
    if (currentLives >= maxLives) {
      isRestoring = false;
      co_return;
    }
    // Waiting here holds this routine to one request at a time; the next goes out a frame after
    // the answer was handled.
    co_await FetchClock();
    DateTime next = nextLiveTime;
    bool added = false;
    // Catches up on several lives at once. With 1 of 5 lives, a due time of 12:00:00, a period of
    // 180 seconds and a clock at 12:07:00, lives are added for 12:00, 12:03 and 12:06, which
    // leaves 4 lives and 12:09 as the next due time. A clock equal to the due time adds nothing
    // yet.
    while (dateTimeCont > next && currentLives < maxLives) {
      ++currentLives;
      UpdateLives();
      Save();
      if (lastLiveTime > next) next = lastLiveTime;
      next += period;
      added = true;
    }
    if (added) {
      nextLiveTime = next;
      lastLiveTime = dateTimeCont;
    }
    UpdateLivesTimer();
    UpdateLives();
    co_await engine::NextFrame();
  }
}

void LivesManager::UseLives(std::int32_t amount) {
  if (currentLives - amount < 0) {
    engine::log::Info("Insufficient Energy!!");
  } else {
    currentLives -= amount;
    UpdateLives();
    StartRoutine(AnimateSlider(LifeCountBackground, makeIt, 10, 0.03, -0.1f));
    if (!isRestoring) {
      // Spending one life from a full 5 leaves 4, and 5 == 4 + 1 starts a new countdown from the
      // present clock. While Restoring runs this is skipped, so spending another life does not
      // push back the one already due.
      if (maxLives == currentLives + 1) nextLiveTime = dateTimeCont + std::chrono::seconds(waitingTimer);
      StartRestoring();
    }
  }
  Save();
}

void LivesManager::BuyLives(std::int32_t amount) {
  // Only a negative amount can fail this test. The sum is not held to the maximum: 5 + 3 gives 8,
  // shown as "8/5" and treated as full.
  if (currentLives + amount < 0) {
    engine::log::Info("Insufficient Energy!!");
  } else {
    currentLives += amount;
    UpdateLives();
    StartRoutine(AnimateSlider(LifeCountBackground, makeIt, 20, 0.05, 0.1f));
    if (!isRestoring) {
      if (maxLives == currentLives + 1) nextLiveTime = dateTimeCont + std::chrono::seconds(waitingTimer);
      StartRestoring();
    }
    UpdateLivesTimer();
  }
  Save();
}

void LivesManager::UpdateLives() {
  if (auto* label = CurrrentLivesText.Get())
    label->text = std::to_string(currentLives) + "/" + std::to_string(maxLives);
}

void LivesManager::UpdateLivesTimer() {
  if (currentLives >= maxLives) {
    if (auto* label = TimerText.Get()) label->text = "Full";
    if (auto* icon = LifeIcon.Get()) icon->SetBool("IsRestoring", false);
    // A full bar (the count as it is): the bar is set only while a life is due otherwise.
    if (auto* slider = LifeCountBackground.Get(); slider != nullptr && !makeIt)
      slider->SetValue(static_cast<float>(currentLives));
    return;
  }
  if (auto* icon = LifeIcon.Get()) icon->SetBool("IsRestoring", true);
  const auto span = nextLiveTime - dateTimeCont;
  if (auto* label = TimerText.Get()) label->text = CountdownText(span, 2, 2);
  if (auto* slider = LifeCountBackground.Get(); slider != nullptr && !makeIt) {
    const double total = static_cast<double>(waitingTimerNonChange);
    // Whole lives plus the elapsed part of the next one: with a total of 180, 45 left and 3 lives,
    // (180 - 45) / 180 + 3 = 3.75. The due time is set from waitingTimer but divided by
    // waitingTimerNonChange, so the two must match for the part to run from 0 to 1.
    slider->SetValue(static_cast<float>((total - static_cast<double>(span.count())) / total + currentLives));
  }
}
