// The unattended store visit against the real backend: it buys the cheapest skin it can afford,
// selects it and prints its line, or says why it buys nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "app/autoplay/autoplay_store.h"
#include "app/scenes/register_scenes.h"
#include "app/scenes/start_scene.h"
#include "engine/core/log.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/ui/ui_runtime.h"
#include "game/data/game_data_manager.h"
#include "support/backend_world.h"

namespace {

// Runs one unattended store visit and returns the first line it prints, or an empty string if it
// prints none. The helper credits the coins, sets up screen, physics, UI and scenes, then lets the
// world run from the loader for at most 40 s until the visit is done. The tests compare that line
// with the backend's ledger and the scene the visit ends in.
std::string RunVisit(test_support::BackendProcess& backend, game_test::BackendWorld& game,
                     const char* coins) {
  backend.AddCoins(game.PlayerId(), coins);
  engine::Screen::SetSize(540, 960);
  engine::PhysicsWorld2D physics(game.World());
  engine::UiRuntime ui(game.World());
  RegisterGameScenes(game.World());
  app::AddSdkManager(game.World());
  std::FILE* out = std::tmpfile();
  std::string line;
  {
    // Created before the loader scene is loaded, and destroyed before the file is rewound and
    // closed, so it cannot write to the file afterwards.
    app::StoreAutoplay visit(game.World(), out);
    game.World().LoadScene("LoaderScene");
    game.RunUntil([&] { return visit.Done(); }, 40);
    EXPECT_TRUE(visit.Done());
  }
  std::rewind(out);
  char buffer[256] = {};
  if (std::fgets(buffer, sizeof buffer, out)) line = buffer;
  std::fclose(out);
  return line;
}

TEST(StoreAutoplayE2e, BuysTheCheapestSkinItCanAffordAndSelectsIt) {
  test_support::BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  game_test::BackendWorld game(backend);
  backend.AddNft(game.PlayerId(), "#ff8a3d");
  const std::string line = RunVisit(backend, game, "60");
  // Five local skins and the one collectible make 6, and 60 coins less the price of 25 leave 35.
  EXPECT_EQ(line, "store: skins=6 bought=1 price=25 balance=35 selected=1\n");
  EXPECT_EQ(backend.Ledger(game.PlayerId(), game_test::kGameSlug), std::vector<std::string>{"-25"});
  EXPECT_EQ(GameDataManager::Instance()->GetCurrentSkinID(), 1);
  EXPECT_EQ(game.World().ActiveScene().Name(), "MenuScene");
}

TEST(StoreAutoplayE2e, SaysWhyWhenNoSkinIsAffordable) {
  test_support::BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  game_test::BackendWorld game(backend);
  engine::LogCapture log;
  const std::string line = RunVisit(backend, game, "10");
  // With 10 coins against a cheapest price of 25 nothing is bought, so price reads 0, the balance
  // is untouched and skin 0 stays selected.
  EXPECT_EQ(line, "store: skins=5 bought=none price=0 balance=10 selected=0\n");
  EXPECT_TRUE(log.Contains("the cheapest skin not owned costs 25 coins, the balance is 10"));
  EXPECT_TRUE(backend.Ledger(game.PlayerId(), game_test::kGameSlug).empty());
  EXPECT_EQ(game.World().ActiveScene().Name(), "MenuScene");
}

}  // namespace
