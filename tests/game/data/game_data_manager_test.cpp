// The progress record's operations on a first-use player (no backend answers: the data manager's
// requests go to a client nobody polls).
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "game/data/cheat_controller.h"
#include "game/data/data_manager.h"
#include "game/data/game_data_manager.h"
#include "sdk/api/api_connection.h"

namespace {

// Gives each test a manager whose record has just been created locally. manager_ holds the working
// record, while Data() reaches the document that record is stored in, so a test can check that a
// change arrived in both.
class GameDataManagerTest : public ::testing::Test {
 protected:
  GameDataManagerTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    world_.Scenes().Register("Test", [](engine::World&) {});
    world_.LoadSceneNow("Test");
    manager_ = GameDataManager::Instance();
  }
  // Puts the static settings back for later tests. The client pointer must be cleared before http_
  // is destroyed.
  ~GameDataManagerTest() override {
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::BaseURL.clear();
  }

  DataManager& Data() { return *DataManager::Instance(); }

  // world_ takes clock_ in its initializer, so the clock has to be declared before it.
  engine::HttpClient http_;
  engine::VirtualClock clock_;
  engine::World world_;
  GameDataManager* manager_ = nullptr;
};

TEST_F(GameDataManagerTest, FirstUseCreatesARecordAndHandsItToTheGameData) {
  EXPECT_EQ(manager_->GetSkins(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(manager_->GetCurrentSkinID(), 0);
  EXPECT_EQ(manager_->GetEXP(), 0);
  EXPECT_TRUE(manager_->isLoaded);
  // The new record exists only locally, so the document counts as changed and waits to be sent.
  EXPECT_TRUE(Data().isDirty);
  // Checks the document and not the manager's own record: creating it must also have stored it
  // under "PlayerData".
  EXPECT_EQ(
      records::WriteJsonText(Data().data->ToJson()),
      R"({"Collection":{"PlayerData":{"SkinIDs":[0],"CurrentSkinID":0,"Exp":0,"BoosterDatas":[],"GameConfigs":[]}}})");
}

TEST_F(GameDataManagerTest, ExpChangesAreStoredWithoutALowerBound) {
  manager_->UpdateEXP(30);
  manager_->UpdateEXP(-45);
  // 0 + 30 - 45 = -15, kept as it is and not raised to 0. The next check reads the same value
  // through the data manager, so the change was stored too.
  EXPECT_EQ(manager_->GetEXP(), -15);
  EXPECT_EQ(Data().GetData<PlayerData>("PlayerData")->Exp, -15);
}

// One call of UpdateBoosterData and what it must leave behind. The steps run on the same record,
// so each one starts from the amounts the earlier ones left.
struct BoosterStep {
  BoosterTypes type;
  std::int32_t amount;
  bool accepted;
  std::optional<std::int32_t> after;  // the entry's amount afterwards; nothing: no entry
};

TEST_F(GameDataManagerTest, BoosterAmountsNeverGoNegative) {
  // Taking from a booster without an entry is refused and creates none, while adding 0 does create
  // one. Clone then goes to 2, refuses -3 because 2 - 3 is negative, and accepts -2. Its entry
  // stays at 0 and is not removed, so the last -1 finds an entry but is refused.
  const BoosterStep steps[] = {
      {BoosterTypes::Clone, -1, false, std::nullopt},
      {BoosterTypes::Destroy, 0, true, 0},
      {BoosterTypes::Clone, 2, true, 2},
      {BoosterTypes::Clone, -3, false, 2},
      {BoosterTypes::Clone, -2, true, 0},
      {BoosterTypes::Clone, -1, false, 0},
  };
  int i = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(i++);
    EXPECT_EQ(manager_->UpdateBoosterData(step.type, step.amount), step.accepted);
    // Looks into the list directly, because GetBoosterData could create the very entry whose
    // absence is being checked.
    const auto& boosters = manager_->playerData->BoosterDatas;
    const auto found = std::find_if(boosters.begin(), boosters.end(),
                                    [&](const BoosterData& b) { return b.BoosterType == step.type; });
    if (step.after) {
      // Stops the test here if the entry is missing, since the next line dereferences the
      // iterator.
      ASSERT_NE(found, boosters.end());
      EXPECT_EQ(found->BoosterAmount, *step.after);
    } else {
      EXPECT_EQ(found, boosters.end());
    }
  }
}

TEST_F(GameDataManagerTest, GetBoosterDataCreatesOnlyANonNegativeDefault) {
  // A missing booster with a negative default gives null, so callers must check the pointer. With
  // a default of 0 or more the entry is created and returned.
  EXPECT_EQ(manager_->GetBoosterData(BoosterTypes::Destroy, -1), nullptr);
  BoosterData* clone = manager_->GetBoosterData(BoosterTypes::Clone, 0);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(*clone, (BoosterData{BoosterTypes::Clone, 0}));
  clone->BoosterAmount = 4;  // the live entry
  EXPECT_EQ(manager_->GetBoosterData(BoosterTypes::Clone, 0)->BoosterAmount, 4);
}

TEST_F(GameDataManagerTest, AddingASkinSortsSelectsAndSavesOnce) {
  // GetSkins returns the record's own list by reference, so assigning to it replaces the owned
  // skins without going through AddSkin.
  manager_->GetSkins() = {0, 4};
  manager_->AddSkin(3);
  EXPECT_EQ(manager_->GetSkins(), (std::vector<std::int32_t>{0, 3, 4}));
  EXPECT_EQ(manager_->GetCurrentSkinID(), 3);

  // A second add changes nothing and does not save: the stored copy keeps an older selection.
  Data().data->Store("PlayerData", StoredValue(JsonValue::parse(R"({"CurrentSkinID":1})")));
  // The planted selection 1 serves as a marker: a save would overwrite it with the current
  // selection 3.
  manager_->AddSkin(3);
  EXPECT_EQ(Data().GetData<PlayerData>("PlayerData")->CurrentSkinID, 1);

  manager_->RemoveSkin(0);
  EXPECT_EQ(manager_->GetSkins(), (std::vector<std::int32_t>{3, 4}));
}

TEST_F(GameDataManagerTest, BackendSkinsAreSelectableWithoutOwningThem) {
  engine::LogCapture log;
  // Skin 7 is not owned, since a new record holds only skin 0, yet it can be selected. Skin 2 is
  // refused with a log line, and the selection stays at 7.
  manager_->UpdateSkin(7);
  EXPECT_EQ(manager_->GetCurrentSkinID(), 7);
  manager_->UpdateSkin(2);
  EXPECT_EQ(manager_->GetCurrentSkinID(), 7);
  EXPECT_TRUE(log.Contains("You have not the skin!"));
}

TEST_F(GameDataManagerTest, TheSelectionZeroMeansTheFirstOwnedSkin) {
  // The stored selection is still 0, which is not in the list, so the first entry, 2, is returned.
  // With an empty list the answer is 0 again.
  manager_->GetSkins() = {2, 3};
  EXPECT_EQ(manager_->GetCurrentSkinID(), 2);
  manager_->GetSkins().clear();
  EXPECT_EQ(manager_->GetCurrentSkinID(), 0);
}

TEST_F(GameDataManagerTest, AMissingConfigEntryIsStoredWithItsDefault) {
  // Reading a missing key stores it, here with the int default 0. Later defaults are ignored once
  // an entry exists: 812 is returned, not 5.
  auto first = manager_->GetGameConfig<int>("HighScore");
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->ToInt(), 0);
  manager_->UpdateGameConfig("HighScore", 812);
  EXPECT_EQ(manager_->GetGameConfig<int>("HighScore", 5)->ToInt(), 812);
  EXPECT_EQ(manager_->GetGameConfig<int>("currentEnergy", 5)->ToInt(), 5);
  EXPECT_EQ(manager_->GetGameConfig<bool>("FirstEntry")->Value, ConfigValue(false));
  // Without a type and a default the new entry holds null.
  EXPECT_TRUE(manager_->GetGameConfig("NextLiveTime")->Value.IsNull());
  // One entry for each of the four keys read above. The repeated use of HighScore adds none.
  EXPECT_EQ(manager_->playerData->GameConfigs.size(), 4u);
}

TEST_F(GameDataManagerTest, KeysAreCaseSensitive) {
  // The two spellings are separate entries: the read of "currentEnergy" gets its own default 5 and
  // not the 3 written here.
  manager_->UpdateGameConfig("CurrentEnergy", 3);
  EXPECT_EQ(manager_->GetGameConfig<int>("currentEnergy", 5)->ToInt(), 5);
  EXPECT_EQ(manager_->GetGameConfig<int>("CurrentEnergy", 5)->ToInt(), 3);
}

TEST_F(GameDataManagerTest, TheCheatFlagBlocksConfigReadsAndWrites) {
  manager_->UpdateGameConfig("HighScore", 10);
  auto& cheat = world_.CreateObject("Cheat").AddComponent<CheatController>();
  // Raises the static flag. From here a write is dropped silently and a read gives an empty
  // optional, not a default, so callers must check before dereferencing.
  cheat.Cheating();
  manager_->UpdateGameConfig("HighScore", 99999);
  EXPECT_FALSE(manager_->GetGameConfig<int>("HighScore").has_value());
  CheatController::IsCheating = false;
  // Still 10 after the flag is lowered: the blocked write was discarded and not postponed.
  EXPECT_EQ(manager_->GetGameConfig<int>("HighScore")->ToInt(), 10);
}

TEST_F(GameDataManagerTest, TheRecordIsReplacedOnEveryLoadedDataEvent) {
  manager_->UpdateEXP(7);
  // Holding the old record keeps it alive, so the new one cannot get the same address and the
  // comparison of pointers means something.
  std::shared_ptr<PlayerData> before = manager_->playerData;
  Data().data->Store("PlayerData", StoredValue(JsonValue::parse(R"({"SkinIDs":[0,1],"Exp":70})")));
  // Raises the event by hand in place of an answered load. The stored document wins outright: Exp
  // becomes 70, not 77, and code that kept the old pointer would go on working with a replaced
  // record.
  Data().OnLoadedData.Invoke();
  EXPECT_NE(manager_->playerData, before);
  EXPECT_EQ(manager_->GetEXP(), 70);
  EXPECT_EQ(manager_->GetSkins(), (std::vector<std::int32_t>{0, 1}));
}

// A document made before the backend's record arrived knows nothing of the player's progress:
// sending it would replace that progress, so it is held (the end-to-end tests show the merge).
TEST_F(GameDataManagerTest, NothingIsSentBeforeTheFirstLoadHasAnswered) {
  DataManager& data = Data();
  manager_->UpdateEXP(1);
  EXPECT_TRUE(data.isDirty);
  // The change stays marked as unsaved for the whole 3.5 s, so it is held back and not lost.
  world_.RunFor(3.5);
  EXPECT_FALSE(data.HasLoadedOnce());
  EXPECT_EQ(data.SavesSent(), 0u);
  EXPECT_TRUE(data.isDirty);
}

}  // namespace
