// Lives: the health answer's date characters, and the count on a clock the test sets.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/text.h"
#include "game/data/cheat_controller.h"
#include "game/data/game_data_manager.h"
#include "game/data/lives_manager.h"
#include "sdk/api/api_connection.h"

namespace {

using namespace std::chrono;

// The date is the 19 characters from year to seconds; the timestamp beside it is not used. An
// answer without a date gives empty text.
TEST(LivesClock, ReadsTheNineteenDateCharactersOfTheHealthAnswer) {
  EXPECT_EQ(LivesManager::DateFromHealthAnswer(
                R"({"success":true,"timestamp":1766466000,"date":"2026-12-23T05:00:00"})"),
            "2026-12-23T05:00:00");
  EXPECT_EQ(LivesManager::DateFromHealthAnswer(R"({"success":false})"), "");
}

// Places a LivesManager with its two labels in an empty world, without running a frame. A test can
// therefore write the stored count, and the clock if needed, before the component's first update.
class LivesTest : public ::testing::Test {
 protected:
  LivesTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";  // the clock fetches fail
    world_.Scenes().Register("Test", [](engine::World&) {});
    world_.LoadSceneNow("Test");
    lives_ = &world_.CreateObject("Lives").AddComponent<LivesManager>();
    lives_->CurrrentLivesText = world_.CreateObject("LivesText").AddComponent<engine::Text>();
    lives_->TimerText = world_.CreateObject("TimerText").AddComponent<engine::Text>();
  }
  ~LivesTest() override { OrvikSDK::ApiConnection::BaseURL.clear(); }

  // Reads through the configuration, so the cheat flag must be off or the optional is empty.
  int Stored() { return GameDataManager::Instance()->GetGameConfig<int>("CurrentLives")->ToInt(); }

  engine::VirtualClock clock_;
  engine::World world_;
  LivesManager* lives_ = nullptr;
};

TEST_F(LivesTest, SpendingRefusesANegativeCountAndBuyingHasNoCap) {
  // Written before the first frame, so the component starts from 2 lives.
  GameDataManager::Instance()->UpdateGameConfig("CurrentLives", 2);
  world_.RunFrames(1);
  engine::LogCapture log;
  // 2 - 3 would be negative, so nothing is stored and a log line is written. Buying goes past the
  // maximum: 2 + 5 = 7.
  lives_->UseLives(3);
  EXPECT_TRUE(log.Contains("Insufficient Energy!!"));
  EXPECT_EQ(Stored(), 2);
  lives_->BuyLives(5);
  EXPECT_EQ(Stored(), 7);
  // The labels are already right after the call, without another frame.
  EXPECT_EQ(lives_->CurrrentLivesText->text, "7/5");
  EXPECT_EQ(lives_->TimerText->text, "Full");
}

TEST_F(LivesTest, LeavingTheMaximumSetsTheNextLifeOnePeriodAhead) {
  GameDataManager::Instance()->UpdateGameConfig("CurrentLives", 5);
  const DateTime now = sys_days{2026y / December / 23} + 10h;
  // The due time is counted from this value, so it must be set before the spending.
  lives_->dateTimeCont = now;
  world_.RunFrames(1);
  lives_->UseLives(1);
  EXPECT_EQ(Stored(), 4);
  // Going from 5 to 4 starts a period of 180 s: 10:00:00 becomes 10:03:00, both in the member and
  // in the stored entry.
  EXPECT_EQ(lives_->nextLiveTime, now + 180s);
  EXPECT_EQ(GameDataManager::Instance()->GetGameConfig("NextLiveTime")->ToText(), "2026-12-23T10:03:00");
}

}  // namespace
