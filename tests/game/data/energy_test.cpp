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

// A whole hour, so due times read off easily: one period of 480 s later is 12:08:00.
const DateTime T = sys_days{2026y / December / 23} + 12h;

// Sets up an empty world with a fresh player record, on which Start builds an Energy component.
// The test then moves time by writing currentTime and running a frame, and checks both the stored
// configuration entries and the labels.
class EnergyTest : public ::testing::Test {
 protected:
  EnergyTest() : world_(clock_) {
    // Preferences, the cheat flag and the connection settings are static and outlive a test, so
    // they are put into a known state before the record is created.
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    world_.Scenes().Register("Test", [](engine::World&) {});
    world_.LoadSceneNow("Test");
    data_ = GameDataManager::Instance();
  }
  // The connection holds a plain pointer to http_, so it is cleared here, before the members are
  // destroyed.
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
  // Reading is not neutral: a missing entry would be created with 0. The optional is dereferenced
  // unchecked, which holds only while the cheat flag is off.
  int Stored() { return data_->GetGameConfig<int>("currentEnergy")->ToInt(); }
  std::string StoredText(const char* key) { return data_->GetGameConfig(key)->ToText(); }

  // The order matters: world_ is built from clock_, and destruction runs backwards, so the world
  // goes first and the client last.
  engine::HttpClient http_;
  engine::VirtualClock clock_;
  engine::World world_;
  GameDataManager* data_ = nullptr;
  Energy* energy_ = nullptr;
};

TEST_F(EnergyTest, FirstRunCreatesAFullCount) {
  Energy& energy = Start(T);
  // With a full count nothing is due, so both claim dates are stored as empty text.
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
  // Leaving the maximum starts one period of 480 s: 12:00:00 becomes 12:08:00.
  EXPECT_EQ(StoredText("nextEnergyClaimTime"), "2026-12-23T12:08:00");
  // The stored count changes at once, but the labels are checked after half a second, when the 0.3
  // s spending animation is over.
  world_.RunFor(0.5);
  EXPECT_EQ(energy.energyText->text, "4/5");
  EXPECT_EQ(energy.timerText->text, "08:00");

  // 475 of the 480 s have passed. The timer shows the remaining 5 s and no point is given early.
  energy.currentTime = T + 7min + 55s;
  world_.RunFrames(1);
  EXPECT_EQ(energy.timerText->text, "00:05");
  EXPECT_EQ(Stored(), 4);

  engine::LogCapture log;
  // One second past the due time the point is given. That reaches the maximum, so both dates are
  // emptied again.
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

TEST_F(EnergyTest, TheCountdownShowsTwoDigitSecondsAndTheBarReadsAsTheCount) {
  struct Case {
    int count;
    std::chrono::seconds untilNext;
    const char* timer;
    float barLow, barHigh;  // the bar's value, in points of 5
  };
  // The bar adds the elapsed share of the period to the count: 4 points with 240 of 480 s left
  // gives 4.5. Close to the due time it stays below the next point: 1 point with 5 s left would be
  // 1.99, but at most 1.96 is allowed. When more than a period is left, as with 12:03 or 09:05,
  // the bar shows the bare count and does not fall below it.
  const Case cases[] = {
      {4, 8min, "08:00", 4, 4},       {4, 7min + 55s, "07:55", 4, 4.1f}, {4, 4min, "04:00", 4.45f, 4.55f},
      {1, 8min, "08:00", 1, 1},       {1, 5s, "00:05", 1.9f, 1.96f},     {0, 12min + 3s, "12:03", 0, 0},
      {3, 480s + 65s, "09:05", 3, 3},
  };
  for (const Case& c : cases) {
    // The entries are written before Start, so the component finds an existing record and does not
    // create a full one.
    data_->UpdateGameConfig("currentEnergy", c.count);
    data_->UpdateGameConfig("nextEnergyClaimTime", FormatDateText(T + c.untilNext));
    Energy& energy = Start(T);
    world_.RunFor(0.6);
    EXPECT_EQ(energy.energyText->text, std::to_string(c.count) + "/5");
    EXPECT_EQ(energy.timerText->text, c.timer) << c.count << " " << c.untilNext.count();
    const float bar = energy.LifeCountBackground->value();
    EXPECT_GE(bar, c.barLow) << c.timer;
    EXPECT_LE(bar, c.barHigh) << c.timer;
    EXPECT_LT(bar, static_cast<float>(c.count + 1)) << "never a point more than the count";
    // The old screen goes before the next row starts, since two live ones would work on the same
    // stored entries.
    world_.Destroy(&energy.Object());
    world_.RunFrames(1);
  }
}

// Only the step from 5 to 4 sets the due time. The later spends, one at 12:00 and one at 12:01,
// leave it at 12:08:00; restarting the period would have given 12:09:00.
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
  // Both calls would lead from 1 to -1. Buying a negative amount meets the same check as spending,
  // and a refused call leaves the stored count as it was.
  energy.UseEnergy(2);
  energy.BuyEnergy(-2);
  EXPECT_TRUE(log.Contains("Insufficient Energy!!"));
  EXPECT_EQ(Stored(), 1);
  energy.BuyEnergy(6);
  EXPECT_EQ(Stored(), 7);  // no upper bound
  world_.RunFor(0.5);
  EXPECT_EQ(energy.energyText->text, "7/5");
  // Above the maximum counts as full too: the timer shows no countdown at 7 of 5.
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
  // In the first row 2000 s overdue is more than the 4 × 480 = 1920 s that four points take, so
  // the count goes from 1 to its limit of 5. In the second the due time was 100 s ago: one point,
  // and the next is due at -100 + 480 = 380 s. In the third the empty last claim limits the gain
  // to one point, although 3000 s would cover several.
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
      // The last claim ends one period from now in both remaining rows, even where the next point
      // is due sooner, after 380 s.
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
  // The bar is compared only after the animation has ended, so that its steps do not affect the
  // value.
  EXPECT_FALSE(energy.makeIt);
  energy.currentTime = T + 420s;  // 60 s left of the 480 s a point takes: 4 + 420 / 480
  world_.RunFrames(1);
  EXPECT_NEAR(energy.LifeCountBackground->value(), 4 + 420.0 / 480.0, 1e-4);
}

TEST_F(EnergyTest, OfflineNothingRegenerates) {
  data_->UpdateGameConfig("currentEnergy", 2);
  data_->UpdateGameConfig("nextEnergyClaimTime", FormatDateText(T));
  // The minimum date stands for a backend time that has not arrived. It lies before every due
  // time, so the point due at T is not given, and three seconds of frames must not advance it.
  Energy& energy = Start(MinDateTime());
  world_.RunFor(3);
  EXPECT_EQ(Stored(), 2);
  EXPECT_EQ(energy.currentTime, MinDateTime());
}

}  // namespace
