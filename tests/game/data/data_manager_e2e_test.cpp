// The server-backed game data against the real local backend: the first load of a new player, the
// save that creates the entry, stored nulls and unreadable documents, and a backend that goes away
// while the player changes something.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"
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

// Stores `config` as this game's document, as another device would.
void StoreDocumentOf(BackendWorld& game, JsonValue config) {
  JoinGame join;
  join.config = std::move(config);
  std::optional<bool> ok;
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      join, kGameSlug, engine::Prefs::GetProtectedString("access_token"),
      [&ok](Response<JoinGame> answer) { ok = answer.success; });
  game.Settle();
  ASSERT_TRUE(ok.value_or(false));
}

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

  static void StoreDocument(BackendWorld& game, JsonValue config) {
    StoreDocumentOf(game, std::move(config));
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

// Documents the game cannot read whole are kept on the backend as they are, through a session of
// changes, saves and loads: the player plays on what could be read (or a fresh local record), and
// the log says why.
TEST_F(DataManagerE2e, AStoredDocumentThatCannotBeReadWholeSurvivesASessionUntouched) {
  struct Case {
    const char* name;
    const char* stored;
    int skin;  // what the session plays with
    int exp;
    const char* why;
  };
  const Case cases[] = {
      {"not an object", "[1,2,3]", 0, 0, "the document is not an object"},
      {"wrong-typed Exp",
       R"({"Collection":{"PlayerData":{"SkinIDs":[0,3],"CurrentSkinID":3,"Exp":"140","BoosterDatas":[],"GameConfigs":[]}}})",
       3, 0, "PlayerData.Exp is of the wrong kind"},
      {"record not an object", R"({"Collection":{"PlayerData":"lots of progress"}})", 0, 0,
       "PlayerData is not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    BackendWorld game(*backend_);
    StoreDocument(game, JsonValue::parse(c.stored));
    const std::string before = game.ReadEntry().config;
    ASSERT_TRUE(FirstLoad(game));
    GameDataManager& manager = *GameDataManager::Instance();
    EXPECT_EQ(manager.GetCurrentSkinID(), c.skin);
    EXPECT_EQ(manager.GetEXP(), c.exp);
    manager.UpdateEXP(10);
    manager.UpdateGameConfig("HighScore", 77);
    game.Run(12);                             // save ticks and load ticks
    EXPECT_EQ(manager.GetEXP(), c.exp + 10);  // the session plays on
    EXPECT_EQ(game.ReadEntry().config, before);
    EXPECT_TRUE(log.Contains("kept on the backend untouched")) << log.Joined();
    EXPECT_TRUE(log.Contains(c.why)) << log.Joined();
    EXPECT_TRUE(DataManager::Instance()->IsStoredDocumentKept());
  }
}

TEST_F(DataManagerE2e, AKeptDocumentThatIsMendedElsewhereIsReadAgain) {
  BackendWorld game(*backend_);
  StoreDocument(game, JsonValue::parse(R"({"Collection":{"PlayerData":{"SkinIDs":[0],"Exp":"x"}}})"));
  ASSERT_TRUE(FirstLoad(game));
  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), 0);
  EXPECT_TRUE(DataManager::Instance()->IsStoredDocumentKept());
  StoreDocument(game, JsonValue::parse(R"({"Collection":{"PlayerData":{"SkinIDs":[0],"Exp":30}}})"));
  game.Run(5.5);  // nothing changed locally, so the 5-second load brings the mended one
  EXPECT_FALSE(DataManager::Instance()->IsStoredDocumentKept());
  GameDataManager::Instance()->UpdateEXP(1);
  game.Run(1.5);
  EXPECT_NE(game.ReadEntry().config.find(R"("Exp":31)"), std::string::npos);
}

// A change made while the first load is on its way is made again on the record that arrives.
TEST_F(DataManagerE2e, ChangesBeforeTheFirstLoadAnswersReachTheBackendOnTopOfItsRecord) {
  BackendWorld game(*backend_);
  StoreDocument(
      game,
      JsonValue::parse(
          R"({"Collection":{"PlayerData":{"SkinIDs":[0,2],"CurrentSkinID":2,"Exp":100,)"
          R"("BoosterDatas":[{"BoosterType":0,"BoosterAmount":3}],"GameConfigs":[{"Key":"HighScore","Value":500}]}}})"));
  bool loaded = false;
  DataManager::Instance()->LoadData([&loaded] { loaded = true; });
  GameDataManager& manager = *GameDataManager::Instance();
  manager.UpdateEXP(25);  // a development key, a reward ... before the answer
  manager.UpdateBoosterData(BoosterTypes::Destroy, 1);
  manager.AddSkin(4);
  manager.UpdateGameConfig("FirstEntry", true);
  game.Run(2);  // saves held until the load, which answers within the first frame
  ASSERT_TRUE(loaded);
  EXPECT_EQ(manager.GetEXP(), 125);
  EXPECT_EQ(manager.GetSkins(), (std::vector<std::int32_t>{0, 2, 4}));
  EXPECT_EQ(
      game.ReadEntry().config,
      R"({"Collection":{"PlayerData":{"SkinIDs":[0,2,4],"CurrentSkinID":4,"Exp":125,"BoosterDatas":[{"BoosterType":0,"BoosterAmount":3},)"
      R"({"BoosterType":1,"BoosterAmount":1}],"GameConfigs":[{"Key":"HighScore","Value":500},{"Key":"FirstEntry","Value":true}]}}})");
}

// A profile whose stored document is nested deeper than the client reads (kept from before the
// backend refused such documents) still loads; the document stays as it is.
TEST_F(DataManagerE2e, ADeepStoredDocumentLoadsAndIsKept) {
  BackendWorld game(*backend_);
  StoreDocument(game, JsonValue::parse(R"({"Collection":{}})"));
  const std::string deep = R"({"Collection":{"PlayerData":{"SkinIDs":[0],"Exp":9,"Extra":)" +
                           std::string(100, '[') + std::string(100, ']') + "}}}";
  backend_->PlantStoredConfig(game.PlayerId(), kGameSlug, deep);
  engine::LogCapture log;
  ASSERT_TRUE(FirstLoad(game));
  EXPECT_TRUE(log.Contains("nested deeper than 64 levels was not read")) << log.Joined();
  EXPECT_TRUE(DataManager::Instance()->IsStoredDocumentKept());
  GameDataManager::Instance()->UpdateEXP(1);
  game.Run(3);
  EXPECT_EQ(backend_->StoredConfig(game.PlayerId(), kGameSlug), deep);
}

TEST_F(DataManagerE2e, NoSaveIsSentWhileNothingIsDirtyOrTimeStandsStill) {
  BackendWorld game(*backend_);
  StoreDocument(game, JsonValue::parse(R"({"Collection":{"PlayerData":{"SkinIDs":[0]}}})"));
  ASSERT_TRUE(FirstLoad(game));
  DataManager& data = *DataManager::Instance();
  game.Run(3.5);
  EXPECT_EQ(data.SavesSent(), 0u);
  GameDataManager::Instance()->UpdateEXP(1);
  engine::Time::SetTimeScale(0);
  game.Run(3.5);
  EXPECT_EQ(data.SavesSent(), 0u);
  engine::Time::SetTimeScale(1);
  game.Run(1.05);
  EXPECT_EQ(data.SavesSent(), 1u);
  game.Run(2);
  EXPECT_EQ(data.SavesSent(), 1u);  // answered: clean again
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

// A backend on a database file that survives stopping it, so it can come back with the same data.
struct Outage {
  Outage() {
    options.db_file = folder.Path() / "backend.db";
    Restart();
    backend->SetGameVersion(kGameSlug, "0.1.0");
  }
  void Restart() {
    backend = std::make_unique<BackendProcess>(options);
    OrvikSDK::ApiConnection::BaseURL = backend->BaseUrl();
  }
  test_support::TempFolder folder;
  test_support::BackendOptions options;
  std::unique_ptr<BackendProcess> backend;
};

TEST(DataManagerOutage, AChangeMadeWhileTheBackendIsAwayReachesItWhenItIsBack) {
  Outage outage;
  auto& backend = outage.backend;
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

  outage.Restart();
  game.Run(1.0);
  EXPECT_FALSE(DataManager::Instance()->isDirty);
  EXPECT_NE(game.ReadEntry().config.find(R"("Exp":25)"), std::string::npos);
  log.Clear();
  game.Run(5.0);
  EXPECT_TRUE(log.Contains("LoadDataOnline"));  // loads run again, and bring the same data back
  EXPECT_EQ(manager.GetEXP(), 25);
}

// The first load fails (the backend is away at start) after the player changed something: the
// background loads go on all the same, and the change lands on the record once the backend is back.
TEST(DataManagerOutage, AChangeBeforeAFailedFirstLoadWaitsForTheNextLoadAndIsMerged) {
  Outage outage;
  auto& backend = outage.backend;
  BackendWorld game(*backend);
  StoreDocumentOf(game, JsonValue::parse(R"({"Collection":{"PlayerData":{"SkinIDs":[0],"Exp":40}}})"));
  backend->Stop();
  bool loaded = false;
  DataManager::Instance()->LoadData([&loaded] { loaded = true; });
  GameDataManager& manager = *GameDataManager::Instance();
  manager.UpdateEXP(25);
  game.Run(6);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(DataManager::Instance()->SavesSent(), 0u);  // nothing replaces the stored record

  outage.Restart();
  game.Run(6.5);  // the next background load answers; the merged record is saved
  EXPECT_EQ(manager.GetEXP(), 65);
  EXPECT_NE(game.ReadEntry().config.find(R"("Exp":65)"), std::string::npos) << game.ReadEntry().config;
}

}  // namespace
