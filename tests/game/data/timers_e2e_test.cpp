// The clocks on the real backend's time: lives from the health answer, and the daily allowance.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ui/text.h"
#include "game/data/data_manager.h"
#include "game/data/date_text.h"
#include "game/data/game_data_manager.h"
#include "game/data/lives_manager.h"
#include "game/data/time_manager.h"
#include "sdk/api/api_connection.h"
#include "support/backend_world.h"

namespace {

using game_test::BackendWorld;
using test_support::BackendProcess;

class TimersE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    backend_ = std::make_unique<BackendProcess>();
    backend_->SetGameVersion(game_test::kGameSlug, "0.1.0");
  }
  static void TearDownTestSuite() { backend_.reset(); }

  // The start-up load, as the first scene does it before any screen with a clock opens.
  static void FirstLoad(BackendWorld& game) {
    bool loaded = false;
    DataManager::Instance()->LoadData([&loaded] { loaded = true; });
    ASSERT_TRUE(game.RunUntil([&] { return loaded; }, 1));
  }

  static int Config(const char* key) { return GameDataManager::Instance()->GetGameConfig<int>(key)->ToInt(); }

  static inline std::unique_ptr<BackendProcess> backend_;
};

TEST_F(TimersE2e, LivesStartAtMinusOneAndTheFirstClockFillsThem) {
  BackendWorld game(*backend_);
  FirstLoad(game);
  auto& lives = game.World().CreateObject("Lives").AddComponent<LivesManager>();
  lives.CurrrentLivesText = game.World().CreateObject("LivesText").AddComponent<engine::Text>();
  lives.TimerText = game.World().CreateObject("TimerText").AddComponent<engine::Text>();
  game.Run(0.1);
  EXPECT_EQ(Config("CurrentLives"), 5);
  EXPECT_EQ(Config("MaxLives"), 5);
  EXPECT_EQ(lives.CurrrentLivesText->text, "5/5");
  EXPECT_EQ(lives.TimerText->text, "Full");
  EXPECT_EQ(lives._tempdateCont.size(), 19u);
  EXPECT_NE(lives.dateTimeCont, MinDateTime());

  lives.UseLives(1);
  EXPECT_EQ(lives.nextLiveTime, lives.dateTimeCont + std::chrono::seconds(180));
  game.Run(0.1);
  EXPECT_EQ(Config("CurrentLives"), 4);
  game.ShiftClock(181);
  game.Run(0.1);
  EXPECT_EQ(Config("CurrentLives"), 5);
  EXPECT_EQ(lives.TimerText->text, "Full");
}

// Starts a screen holding a TimeManager and runs until its check is over.
void StartDailyCheck(BackendWorld& game) {
  auto& object = game.World().CreateObject("Time");
  object.AddComponent<TimeManager>();
  game.Run(0.6);
  game.World().Destroy(&object);
  game.Run(0.05);
}

TEST_F(TimersE2e, TheAllowanceIsRefilledOncePerDayOfTheMonth) {
  BackendWorld game(*backend_);
  StartDailyCheck(game);
  EXPECT_EQ(Config("CollectableCoinAmount"), 100);
  const int today = Config("PreviousDay");
  EXPECT_GE(today, 1);
  EXPECT_LE(today, 31);

  GameDataManager::Instance()->UpdateGameConfig("CollectableCoinAmount", 37);
  StartDailyCheck(game);  // same day: no refill
  EXPECT_EQ(Config("CollectableCoinAmount"), 37);

  game.ShiftClock(24 * 3600);
  StartDailyCheck(game);  // next day: the allowance is set, not added to
  EXPECT_EQ(Config("CollectableCoinAmount"), 100);
  EXPECT_NE(Config("PreviousDay"), today);

  game.Run(1.0);  // and it reaches the backend with the next save
  const std::string stored = game.ReadEntry().config;
  EXPECT_NE(stored.find(R"({"Key":"CollectableCoinAmount","Value":100})"), std::string::npos) << stored;
}

TEST_F(TimersE2e, OnlyTheDayOfTheMonthIsCompared) {
  BackendWorld game(*backend_);
  StartDailyCheck(game);
  const int today = Config("PreviousDay");
  GameDataManager::Instance()->UpdateGameConfig("CollectableCoinAmount", 3);
  // The same day of the month one month on: 28 to 31 days ahead, whichever lands on `today`.
  bool sameDayFound = false;
  for (int days = 28; days <= 31 && !sameDayFound; ++days) {
    const auto later = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()) +
                       std::chrono::hours(24 * days);
    if (DayOfMonth(later) != today) continue;
    game.ShiftClock(24 * 3600 * days);
    sameDayFound = true;
  }
  ASSERT_TRUE(sameDayFound);
  StartDailyCheck(game);
  EXPECT_EQ(Config("CollectableCoinAmount"), 3);
}

TEST_F(TimersE2e, WithoutABackendTimeNothingIsRefilled) {
  BackendWorld game(*backend_);
  OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
  StartDailyCheck(game);
  EXPECT_EQ(Config("CollectableCoinAmount"), 0);
}

}  // namespace
