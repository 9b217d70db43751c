// The server-backed game data against the real local backend: the first load of a new player, the
// save that creates the entry, stored nulls and unreadable documents, and a backend that goes away
// while the player changes something.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/data/data_manager.h"
#include "game/data/game_data_manager.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/json.h"
#include "sdk/records/records.h"
#include "support/backend_world.h"

namespace {

using game_test::BackendWorld;
using game_test::kGameSlug;
using test_support::BackendProcess;

class DataManagerE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    backend_ = std::make_unique<BackendProcess>();
    backend_->SetGameVersion(kGameSlug, "0.1.0");
  }
  static void TearDownTestSuite() { backend_.reset(); }

  // Loads as the start-up scene does and runs until that load has answered.
  static bool FirstLoad(BackendWorld& game) {
    bool loaded = false;
    DataManager::Instance()->LoadData([&loaded] { loaded = true; });
    game.Settle();
    return game.RunUntil([&] { return loaded; }, 1);
  }

  // Stores `config` as this game's document, as another device would.
  static void StoreDocument(BackendWorld& game, JsonValue config) {
    JoinGame join;
    join.config = std::move(config);
    std::optional<bool> ok;
    OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
        join, kGameSlug, engine::Prefs::GetProtectedString("access_token"),
        [&ok](Response<JoinGame> answer) { ok = answer.success; });
    game.Settle();
    ASSERT_TRUE(ok.value_or(false));
  }

  static inline std::unique_ptr<BackendProcess> backend_;
};

TEST_F(DataManagerE2e, ANewPlayersFirstSaveCreatesTheEntryWithTheRecord) {
  BackendWorld game(*backend_);
  ASSERT_FALSE(game.ReadEntry().found);
  ASSERT_TRUE(FirstLoad(game));
  DataManager& data = *DataManager::Instance();
  EXPECT_TRUE(data.isLoaded);
  EXPECT_TRUE(data.isDirty);  // no entry yet: the next save tick creates it

  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), 0);
  game.Run(1.0);
  const auto entry = game.ReadEntry();
  ASSERT_TRUE(entry.found);
  EXPECT_EQ(entry.coin, 0);
  EXPECT_EQ(
      entry.config,
      R"({"Collection":{"PlayerData":{"SkinIDs":[0],"CurrentSkinID":0,"Exp":0,"BoosterDatas":[],"GameConfigs":[]}}})");
  EXPECT_EQ(entry.config, R"({"Collection":{"PlayerData":)" +
                              Json::ConvertToJson(*GameDataManager::Instance()->playerData) + "}}");
  EXPECT_FALSE(data.isDirty);
  EXPECT_EQ(backend_->Ledger(game.PlayerId(), kGameSlug).size(), 0u);  // a save books no coins
}

TEST_F(DataManagerE2e, BackgroundLoadsBringChangesFromElsewhereAndRaiseTheEvent) {
  BackendWorld game(*backend_);
  StoreDocument(game, JsonValue::parse(R"({"Collection":{"PlayerData":{"SkinIDs":[0],"Exp":10}}})"));
  ASSERT_TRUE(FirstLoad(game));
  GameDataManager& manager = *GameDataManager::Instance();
  EXPECT_EQ(manager.GetEXP(), 10);
  EXPECT_FALSE(DataManager::Instance()->isDirty);
  game.Run(0.1);  // the refresh that reading started has answered

  int events = 0;
  DataManager::Instance()->OnLoadedData.AddListener([&events] { ++events; });
  StoreDocument(game, JsonValue::parse(R"({"Collection":{"PlayerData":{"SkinIDs":[0],"Exp":55}}})"));
  game.Run(5.0);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(manager.GetEXP(), 55);
}

TEST_F(DataManagerE2e, AStoredNullIsAnEmptyStoreAndNothingToSave) {
  BackendWorld game(*backend_);
  StoreDocument(game, JsonValue(nullptr));
  ASSERT_TRUE(FirstLoad(game));
  EXPECT_FALSE(DataManager::Instance()->isDirty);
  EXPECT_EQ(records::WriteJsonText(DataManager::Instance()->data->ToJson()), R"({"Collection":{}})");
}

TEST_F(DataManagerE2e, AnUnreadableDocumentStartsOverAndIsReplaced) {
  BackendWorld game(*backend_);
  StoreDocument(game, JsonValue::parse("[1,2,3]"));
  ASSERT_TRUE(FirstLoad(game));
  EXPECT_TRUE(DataManager::Instance()->isDirty);
  game.Run(1.0);
  EXPECT_EQ(game.ReadEntry().config, R"({"Collection":{}})");
}

TEST_F(DataManagerE2e, AChangeMadeWhileASaveIsOutstandingStaysDirty) {
  BackendWorld game(*backend_);
  ASSERT_TRUE(FirstLoad(game));
  GameDataManager& manager = *GameDataManager::Instance();
  DataManager& data = *DataManager::Instance();
  manager.UpdateEXP(1);
  data.SaveData();       // sent with Exp 1
  manager.UpdateEXP(2);  // changed before the answer
  game.Settle();
  EXPECT_TRUE(data.isDirty);
  game.Run(1.0);
  EXPECT_FALSE(data.isDirty);
  EXPECT_NE(game.ReadEntry().config.find(R"("Exp":3)"), std::string::npos);
}

TEST(DataManagerOutage, AChangeMadeWhileTheBackendIsAwayReachesItWhenItIsBack) {
  test_support::TempFolder folder;
  test_support::BackendOptions options;
  options.db_file = folder.Path() / "backend.db";
  auto backend = std::make_unique<BackendProcess>(options);
  backend->SetGameVersion(kGameSlug, "0.1.0");
  BackendWorld game(*backend);
  bool loaded = false;
  DataManager::Instance()->LoadData([&loaded] { loaded = true; });
  ASSERT_TRUE(game.RunUntil([&] { return loaded; }, 1));
  GameDataManager& manager = *GameDataManager::Instance();
  manager.UpdateEXP(20);
  game.Run(1.0);
  ASSERT_NE(game.ReadEntry().config.find(R"("Exp":20)"), std::string::npos);

  backend->Stop();
  engine::LogCapture log;
  manager.UpdateEXP(5);
  game.Run(12);  // saves fail every second; the 5-second loads stay suspended
  EXPECT_TRUE(log.Contains("wrong"));
  EXPECT_FALSE(log.Contains("LoadDataOnline"));
  EXPECT_TRUE(DataManager::Instance()->isDirty);
  EXPECT_EQ(manager.GetEXP(), 25);

  backend = std::make_unique<BackendProcess>(options);
  OrvikSDK::ApiConnection::BaseURL = backend->BaseUrl();
  game.Run(1.0);
  EXPECT_FALSE(DataManager::Instance()->isDirty);
  EXPECT_NE(game.ReadEntry().config.find(R"("Exp":25)"), std::string::npos);
  log.Clear();
  game.Run(5.0);
  EXPECT_TRUE(log.Contains("LoadDataOnline"));  // loads run again, and bring the same data back
  EXPECT_EQ(manager.GetEXP(), 25);
}

}  // namespace
