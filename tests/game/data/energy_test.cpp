// Energy on a clock the test sets (the time requests go to a client nobody polls, so the backend
// time is whatever the test writes into currentTime).
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/data/cheat_controller.h"
#include "game/data/energy.h"
#include "game/data/game_data_manager.h"
#include "sdk/api/api_connection.h"

namespace {

using namespace std::chrono;

const DateTime T = sys_days{2026y / December / 23} + 12h;

class EnergyTest : public ::testing::Test {
 protected:
  EnergyTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    world_.Scenes().Register("Test", [](engine::World&) {});
    world_.LoadSceneNow("Test");
    data_ = GameDataManager::Instance();
  }
  ~EnergyTest() override { OrvikSDK::ApiConnection::SetHttpClient(nullptr); }

  // An energy screen with its labels, started at backend time `now`.
  Energy& Start(DateTime now) {
    auto& object = world_.CreateObject("Energy");
    energy_ = &object.AddComponent<Energy>();
    energy_->energyText = world_.CreateObject("EnergyText").AddComponent<engine::Text>();
    energy_->timerText = world_.CreateObject("TimerText").AddComponent<engine::Text>();
    energy_->LifeCountBackground = world_.CreateObject("Bar").AddComponent<engine::Slider>();
    energy_->currentTime = now;
    world_.RunFrames(1);
    return *energy_;
  }
  int Stored() { return data_->GetGameConfig<int>("currentEnergy")->ToInt(); }
  std::string StoredText(const char* key) { return data_->GetGameConfig(key)->ToText(); }

  engine::HttpClient http_;
  engine::VirtualClock clock_;
  engine::World world_;
  GameDataManager* data_ = nullptr;
  Energy* energy_ = nullptr;
};

TEST_F(EnergyTest, FirstRunCreatesAFullCount) {
  Energy& energy = Start(T);
  EXPECT_EQ(Stored(), 5);
  EXPECT_EQ(StoredText("nextEnergyClaimTime"), "");
  EXPECT_EQ(StoredText("lastEnergyClaimTime"), "");
  world_.RunFor(0.5);
  EXPECT_EQ(energy.energyText->text, "5/5");
  EXPECT_EQ(energy.timerText->text, "Full");
  EXPECT_FLOAT_EQ(energy.LifeCountBackground->value(), 5);
}

TEST_F(EnergyTest, ASpentPointComesBackAfterTheRestoreDuration) {
  Energy& energy = Start(T);
  energy.UseEnergy(1);
  EXPECT_EQ(Stored(), 4);
  EXPECT_EQ(StoredText("nextEnergyClaimTime"), "2026-12-23T12:08:00");
  world_.RunFor(0.5);
  EXPECT_EQ(energy.energyText->text, "4/5");
  EXPECT_EQ(energy.timerText->text, "08:0");

  energy.currentTime = T + 7min + 55s;
  world_.RunFrames(1);
  EXPECT_EQ(energy.timerText->text, "00:5");
  EXPECT_EQ(Stored(), 4);

  engine::LogCapture log;
  energy.currentTime = T + 8min + 1s;
  world_.RunFrames(1);
  EXPECT_EQ(Stored(), 5);
  EXPECT_EQ(energy.energyText->text, "5/5");
  EXPECT_EQ(energy.timerText->text, "Full");
  EXPECT_EQ(StoredText("nextEnergyClaimTime"), "");
  EXPECT_EQ(StoredText("lastEnergyClaimTime"), "");
  world_.RunFrames(1);
  EXPECT_FALSE(energy.isRestoring);
}

TEST_F(EnergyTest, SpendingMoreWhileRestoringKeepsTheDueTime) {
  Energy& energy = Start(T);
  energy.UseEnergy(1);
  energy.UseEnergy(1);
  energy.currentTime = T + 1min;
  world_.RunFrames(1);
  energy.UseEnergy(1);
  EXPECT_EQ(Stored(), 2);
  EXPECT_EQ(StoredText("nextEnergyClaimTime"), "2026-12-23T12:08:00");
}

TEST_F(EnergyTest, ACountThatWouldGoNegativeIsRefused) {
  data_->UpdateGameConfig("currentEnergy", 1);
  data_->UpdateGameConfig("nextEnergyClaimTime", FormatDateText(T + 10min));
  Energy& energy = Start(T);
  engine::LogCapture log;
  energy.UseEnergy(2);
  energy.BuyEnergy(-2);
  EXPECT_TRUE(log.Contains("Insufficient Energy!!"));
  EXPECT_EQ(Stored(), 1);
  energy.BuyEnergy(6);
  EXPECT_EQ(Stored(), 7);  // no upper bound
  world_.RunFor(0.5);
  EXPECT_EQ(energy.energyText->text, "7/5");
  EXPECT_EQ(energy.timerText->text, "Full");
}

struct Absence {
  const char* name;
  int count;
  seconds nextAgo;                 // "nextEnergyClaimTime" this long before now
  std::optional<seconds> lastAgo;  // "lastEnergyClaimTime"; nothing: ""
  int restored;                    // the count after one frame
  seconds nextDueIn;               // from now, while still below the maximum
};

TEST_F(EnergyTest, ALongAbsenceRestoresOnePointPerPeriod) {
  const Absence table[] = {
      {"both dates long past", 1, 2000s, 1500s, 5, 0s},
      {"one period missed", 2, 100s, 1000s, 3, 380s},
      {"empty last claim: one point, next one period from now", 1, 3000s, std::nullopt, 2, 480s},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    data_->UpdateGameConfig("currentEnergy", row.count);
    data_->UpdateGameConfig("nextEnergyClaimTime", FormatDateText(T - row.nextAgo));
    data_->UpdateGameConfig("lastEnergyClaimTime", row.lastAgo ? FormatDateText(T - *row.lastAgo) : "");
    Energy& energy = Start(T);
    world_.RunFrames(1);
    EXPECT_EQ(Stored(), row.restored);
    if (row.restored < 5) {
      EXPECT_EQ(energy.nextEnergyTime, T + row.nextDueIn);
      EXPECT_EQ(StoredText("nextEnergyClaimTime"), FormatDateText(T + row.nextDueIn));
      EXPECT_EQ(StoredText("lastEnergyClaimTime"), FormatDateText(T + 480s));
    }
    world_.Destroy(&energy.Object());
    world_.RunFrames(1);
  }
}

TEST_F(EnergyTest, TheBarShowsWholePointsAndTheElapsedFraction) {
  Energy& energy = Start(T);
  energy.UseEnergy(1);
  world_.RunFor(0.4);  // the spending animation ends (10 steps of 0.03 s)
  EXPECT_FALSE(energy.makeIt);
  energy.currentTime = T + 420s;  // 60 s left: (180 - 60) / 180 + 4
  world_.RunFrames(1);
  EXPECT_NEAR(energy.LifeCountBackground->value(), 4 + 120.0 / 180.0, 1e-4);
}

TEST_F(EnergyTest, OfflineNothingRegenerates) {
  data_->UpdateGameConfig("currentEnergy", 2);
  data_->UpdateGameConfig("nextEnergyClaimTime", FormatDateText(T));
  Energy& energy = Start(MinDateTime());
  world_.RunFor(3);
  EXPECT_EQ(Stored(), 2);
  EXPECT_EQ(energy.currentTime, MinDateTime());
}

}  // namespace
