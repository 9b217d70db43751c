// The scenes as the app registers them: the build order, and the loader opening a finished menu
// against the real backend.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/scenes/register_scenes.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/config_keys.h"
#include "game/data/date_text.h"
#include "game/data/energy.h"
#include "game/data/game_data_manager.h"
#include "support/backend_world.h"

namespace {

// Checks the registered scene list in a bare world, then drives the loader, the menu and the
// result screen against a local backend process. Each backend test sets the game version, builds a
// BackendWorld on that backend and registers the scenes before it loads one by name. It then runs
// until the wanted scene is active and a little longer, so that the labels it reads have been
// filled. The price test follows one Exp balance in GameDataManager through a purchase in each of
// two scenes.
TEST(SceneOrder, MenuFirstAndTheMultiplayerRoundAtSeven) {
  engine::VirtualClock clock;
  engine::World world(clock);
  RegisterGameScenes(world);
  ASSERT_NE(world.Scenes().Find(0), nullptr);
  EXPECT_EQ(world.Scenes().Find(0)->name, "MenuScene");
  EXPECT_NE(world.Scenes().Find(7), nullptr);
  for (const char* name : {"StartScene", "LoaderScene", "GameScene", "GameOverScene", "TutorialScene"})
    EXPECT_NE(world.Scenes().Find(name), nullptr) << name;
}

TEST(MenuFlowE2e, TheLoaderOpensTheMenuWithLiveBalances) {
  test_support::BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  game_test::BackendWorld game(backend);
  // Credited before the loader starts, so the 340 is already on the account when the menu asks for
  // the balance.
  backend.AddCoins(game.PlayerId(), "340");
  RegisterGameScenes(game.World());
  game.World().LoadScene("LoaderScene");
  ASSERT_TRUE(game.RunUntil([&] { return game.World().ActiveScene().Name() == "MenuScene"; }, 2));
  game.Run(1.0);

  auto text = [&](const char* parent) {
    return game.World().Find(parent)->FindChild("Value")->GetComponent<engine::Text>()->text;
  };
  EXPECT_EQ(text("ExpBalance"), "0");
  EXPECT_EQ(text("CoinBalance"), "340");
  EXPECT_EQ(Energy::Instance()->energyText->text, "5/5");
  EXPECT_EQ(Energy::Instance()->timerText->text, "Full");
  ASSERT_NE(game.World().Find("ButtonStart"), nullptr);
  EXPECT_TRUE(game.World().Find("ButtonStart")->GetComponent<engine::Button>()->interactable);
  ASSERT_TRUE(Energy::Instance()->MarketplacePanel);
  EXPECT_FALSE(Energy::Instance()->MarketplacePanel->ActiveSelf());
}

// Energy costs the same Exp in the menu's shop and on the result screen, and both say so.
TEST(MenuFlowE2e, EnergyHasOnePriceInTheMenuAndOnTheResultScreen) {
  test_support::BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  game_test::BackendWorld game(backend);
  RegisterGameScenes(game.World());
  game.World().LoadScene("MenuScene");
  ASSERT_TRUE(game.RunUntil([&] { return game.World().ActiveScene().Name() == "MenuScene"; }, 2));
  // The energy's clock is the backend's, which runs in real time beside the test's virtual one.
  Energy& energy = *Energy::Instance();
  ASSERT_TRUE(game.RunUntil([&] { return energy.currentTime != MinDateTime(); }, 5));
  GameDataManager& data = *GameDataManager::Instance();
  data.UpdateEXP(100);
  // Empty, with the next point a whole period away on the backend's clock (as right after the
  // first point of a full count was spent), so no point comes back on its own during the test
  // however slowly the machine runs it.
  data.UpdateGameConfig("currentEnergy", 0);
  data.UpdateGameConfig(ConfigKeys::NextEnergyClaimTime(),
                        FormatDateText(energy.currentTime + std::chrono::seconds(energy.restoreDuration)));
  game.Run(2);  // the energy counter re-reads the stored count every 1.5 s
  ASSERT_EQ(energy.currentEnergy, 0);

  engine::SceneObject& shop = *Energy::Instance()->MarketplacePanel;
  shop.SetActive(true);
  engine::SceneObject* buy = game.World().Find("ButtonBuy");
  ASSERT_NE(buy, nullptr);
  EXPECT_EQ(buy->GetComponentInChildren<engine::Text>()->text, "+1 energy  10 Exp");
  buy->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(data.GetEXP(), 90);
  EXPECT_EQ(data.GetGameConfig<int>("currentEnergy")->ToInt(), 1);

  game.World().LoadScene("GameOverScene");
  ASSERT_TRUE(game.RunUntil([&] { return game.World().ActiveScene().Name() == "GameOverScene"; }, 2));
  game.Run(0.5);
  engine::SceneObject* buyEnergy = game.World().Find("ButtonBuyEnergy");
  ASSERT_NE(buyEnergy, nullptr);
  EXPECT_EQ(buyEnergy->FindChild("Price")->GetComponent<engine::Text>()->text, "10 Exp");
  buyEnergy->GetComponent<engine::Button>()->Press();
  EXPECT_EQ(data.GetEXP(), 80);
}

}  // namespace
