// The play button against the real backend: the join, the energy point it costs, and the point
// coming back on the backend's clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/data_manager.h"
#include "game/data/date_text.h"
#include "game/data/energy.h"
#include "game/data/game_data_manager.h"
#include "game/shell/menu_balances.h"
#include "game/shell/scenes_controller.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/records.h"
#include "support/backend_world.h"

namespace {

using game_test::BackendWorld;
using test_support::BackendProcess;

// A menu with the energy display and the play button, and an empty game scene.
void RegisterScenes(engine::World& world) {
  world.Scenes().Register("MenuScene", [](engine::World& w) {
    w.CreateObject("ScenesController").AddComponent<ScenesController>();
    auto& energy = w.CreateObject("Energy").AddComponent<Energy>();
    energy.energyText = w.CreateObject("EnergyText").AddComponent<engine::Text>();
    energy.timerText = w.CreateObject("TimerText").AddComponent<engine::Text>();
    w.CreateObject("ButtonStart").AddComponent<engine::Button>();
  });
  world.Scenes().Register("GameScene", [](engine::World&) {});
}

// The stored value of one configuration entry, as JSON text ("" when absent).
std::string StoredConfig(const std::string& document, const std::string& key) {
  const JsonValue doc = JsonValue::parse(document);
  for (const auto& entry : doc["Collection"]["PlayerData"]["GameConfigs"]) {
    if (entry["Key"] == key) return entry["Value"].dump();
  }
  return "";
}

TEST(PlayGameE2e, APointIsSpentOnTheBackendAndComesBackOnItsClock) {
  BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  BackendWorld game(backend);
  bool loaded = false;
  DataManager::Instance()->LoadData([&loaded] { loaded = true; });
  ASSERT_TRUE(game.RunUntil([&] { return loaded; }, 1));
  RegisterScenes(game.World());
  game.World().LoadScene("MenuScene");
  game.Run(1.0);
  ASSERT_EQ(Energy::Instance()->energyText->text, "5/5");
  ASSERT_EQ(Energy::Instance()->timerText->text, "Full");

  engine::LogCapture log;
  const DateTime clock = Energy::Instance()->currentTime;  // the last backend time it fetched
  ASSERT_NE(clock, MinDateTime());
  ScenesController::instance->PlayGame();
  game.Run(1.0);
  EXPECT_TRUE(log.Contains("start game"));
  EXPECT_FALSE(log.Contains("fail start game"));
  EXPECT_EQ(game.World().ActiveScene().Name(), "GameScene");

  const std::string spent = game.ReadEntry().config;
  EXPECT_EQ(StoredConfig(spent, "currentEnergy"), "4");
  const auto next =
      ParseDateText(JsonValue::parse(StoredConfig(spent, "nextEnergyClaimTime")).get<std::string>());
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, clock + std::chrono::seconds(480));

  game.ShiftClock(481);
  game.World().LoadScene("MenuScene");
  game.Run(2.0);  // the menu's first clock fetch is past the due time
  EXPECT_EQ(Energy::Instance()->energyText->text, "5/5");
  const std::string restored = game.ReadEntry().config;
  EXPECT_EQ(StoredConfig(restored, "currentEnergy"), "5");
  EXPECT_EQ(StoredConfig(restored, "nextEnergyClaimTime"), R"("")");
  EXPECT_EQ(StoredConfig(restored, "lastEnergyClaimTime"), R"("")");
}

}  // namespace

namespace {

TEST(MenuBalancesE2e, BalancesRefreshOnUpdateDataAndOnEveryLoad) {
  BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  BackendWorld game(backend);
  backend.AddCoins(game.PlayerId(), "12.75");
  bool loaded = false;
  DataManager::Instance()->LoadData([&loaded] { loaded = true; });
  ASSERT_TRUE(game.RunUntil([&] { return loaded; }, 1));

  auto& balances = game.World().CreateObject("MenuBalances").AddComponent<MenuBalances>();
  balances.expText = game.World().CreateObject("Exp").AddComponent<engine::Text>();
  balances.coinText = game.World().CreateObject("Coins").AddComponent<engine::Text>();
  game.Run(1.0);
  EXPECT_EQ(balances.expText->text, "0");
  EXPECT_EQ(balances.coinText->text, "12");  // 12.75 cut toward zero

  // A booking through the game raises UpdateData once answered.
  GameDataManager::Instance()->UpdateCoin(25);
  game.Run(0.1);
  EXPECT_EQ(balances.coinText->text, "37");

  // Another device stores more Exp; the next background load brings it to the label.
  JoinGame join;
  join.config = JsonValue::parse(R"({"Collection":{"PlayerData":{"SkinIDs":[0],"Exp":12500}}})");
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(join, game_test::kGameSlug,
                                                        engine::Prefs::GetProtectedString("access_token"),
                                                        [](const Response<JoinGame>&) {});
  game.Settle();
  game.Run(5.0);
  EXPECT_EQ(balances.expText->text, "12.5K");
}

TEST(MenuBalances, CompactTexts) {
  const std::pair<std::int64_t, const char*> table[] = {
      {0, "0"}, {9999, "9999"}, {12500, "12.5K"}, {-20000, "-20.0K"}, {3100000, "3.1M"}};
  for (const auto& [value, shown] : table)
    EXPECT_EQ(MenuBalances::CompactText(value), shown);
}

}  // namespace
