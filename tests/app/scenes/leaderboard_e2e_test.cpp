// Leaderboards end to end, on a virtual clock against the real local backend: two players each
// play a round (the autoplay player taps for them), their result screens report their bests, the
// board keeps them in order, and the game's leaderboard screen lists them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/autoplay/autoplay_bot.h"
#include "app/scenes/game_over_scene.h"
#include "app/scenes/game_scene.h"
#include "app/scenes/leaderboard_scene.h"
#include "app/scenes/menu_scene.h"
#include "app/scenes/register_scenes.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/device/desktop_leaderboards.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_runtime.h"
#include "game/data/cheat_controller.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/leaderboards/game_center.h"
#include "game/leaderboards/leaderboard_controller.h"
#include "game/leaderboards/leaderboard_status.h"
#include "sdk/api/api_connection.h"
#include "support/backend_process.h"
#include "support/settled_run.h"

namespace {

// One player's run of the game as the app wires it: the shared HTTP client polled every frame,
// the desktop leaderboard service installed, and the player's token in the protected store.
// Before each frame the network is settled (real time, bounded), so answers cost no game time.
class PlayerSession {
 public:
  PlayerSession(test_support::BackendProcess& backend, std::int64_t player, std::uint32_t seed)
      : http_(engine::HttpClient::Shared()), leaderboards_(http_, app::LeaderboardServiceOptions()) {
    engine::Random::InitState(seed);
    engine::Screen::SetSize(540, 960);
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = backend.BaseUrl();
    OrvikSDK::ApiConnection::SetSecret(backend.SigningKey());
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    engine::Prefs::SetProtectedString(PrefKeys::AccessToken, backend.Token(player));
    engine::LeaderboardService::Use(&leaderboards_);
    poll_ = world.AddFrameStartHook([this] { http_.Poll(); });
    RegisterGameScenes(world);
  }
  ~PlayerSession() {
    Settle();
    world.RemoveFrameStartHook(poll_);
    engine::LeaderboardService::Use(nullptr);
    OrvikSDK::ApiConnection::SetSecret("");
    OrvikSDK::ApiConnection::BaseURL.clear();
    engine::Prefs::DeleteAll();
  }
  void Settle() { scene_test::Settle(http_); }
  bool RunUntil(const std::function<bool()>& done, double limit) {
    return scene_test::RunUntilSettled(world, http_, done, limit);
  }
  std::string SceneName() { return world.ActiveScene().Name(); }

  engine::HttpClient& http_;
  engine::DesktopLeaderboards leaderboards_;
  engine::VirtualClock clock;
  engine::World world{clock};
  engine::PhysicsWorld2D physics{world};
  engine::UiRuntime ui{world};
  engine::World::HookId poll_ = 0;
};

// Plays one round for `player` and returns its score once the result screen has reported it.
int PlayOneRound(test_support::BackendProcess& backend, std::int64_t player, std::uint32_t seed) {
  PlayerSession s(backend, player, seed);
  s.world.LoadSceneNow(app::kGameSceneName);
  std::FILE* out = std::tmpfile();
  app::AutoplayBot bot(s.world, out);
  EXPECT_TRUE(s.RunUntil([&] { return s.SceneName() == app::kGameOverSceneName; }, 600));
  s.RunUntil([] { return false; }, 0.5);  // the result screen's first frames send the report
  std::fclose(out);
  const auto best = GameDataManager::Instance()->GetGameConfig<std::int32_t>(GameConfigKeys::HighScore);
  return best ? best->ToInt() : -1;
}

std::vector<std::string> ShownRows(engine::World& world) {
  std::vector<std::string> rows;
  auto* board = world.FindFirst<LeaderboardController>();
  if (!board) return rows;
  for (const auto& cell : board->cells)
    if (const CellLeaderboard* row = cell.Get())
      rows.push_back(row->textPosition->text + " " + row->textName->text + " " + row->textValue->text);
  return rows;
}

TEST(LeaderboardE2E, TwoPlayersRoundsReachTheBoardInOrderAndTheScreenListsThem) {
  test_support::BackendProcess backend;
  backend.SetGameVersion("switchback", "1.0.0");
  const std::int64_t ada = backend.AddUser();
  const std::int64_t bob = backend.AddUser();
  const int adaScore = PlayOneRound(backend, ada, 20261224);
  const int bobScore = PlayOneRound(backend, bob, 7);
  ASSERT_GT(adaScore, 0);
  ASSERT_GT(bobScore, 0);
  std::printf("rounds: ada %d, bob %d\n", adaScore, bobScore);

  // Best first; on equal scores the one reached first (ada's).
  const bool adaFirst = adaScore >= bobScore;
  const auto line = [](int rank, std::int64_t id, int value) {
    return std::to_string(rank) + "\t" + std::to_string(id) + "\t" + std::to_string(value);
  };
  const std::vector<std::string> expected = adaFirst
                                                ? std::vector{line(1, ada, adaScore), line(2, bob, bobScore)}
                                                : std::vector{line(1, bob, bobScore), line(2, ada, adaScore)};
  EXPECT_EQ(backend.Admin({"leaderboard", "show", app::kLeaderboardId}).Lines(), expected);

  // The board screen, opened from the menu's trophy button, lists both.
  PlayerSession s(backend, ada, 1);
  s.world.LoadSceneNow(app::kMenuSceneName);
  s.RunUntil([] { return false; }, 0.5);
  app::ShowLeaderboard(s.world);
  ASSERT_TRUE(s.RunUntil([&] { return s.SceneName() == app::kLeaderboardSceneName; }, 3));
  auto* center = s.world.FindFirst<GameCenter>();
  ASSERT_NE(center, nullptr);
  EXPECT_FALSE(center->isTestMode);
  ASSERT_TRUE(s.RunUntil([&] { return ShownRows(s.world).size() == 2; }, 3));
  // A row names the player by the score's user identifier.
  const auto name = [](std::int64_t id) { return std::to_string(id); };
  const std::vector<std::string> rows = adaFirst
                                            ? std::vector{"1 " + name(ada) + " " + std::to_string(adaScore),
                                                          "2 " + name(bob) + " " + std::to_string(bobScore)}
                                            : std::vector{"1 " + name(bob) + " " + std::to_string(bobScore),
                                                          "2 " + name(ada) + " " + std::to_string(adaScore)};
  EXPECT_EQ(ShownRows(s.world), rows);
}

TEST(LeaderboardE2E, WithTheBackendDownTheScreenSaysTheBoardIsNotAvailable) {
  test_support::BackendProcess backend;
  const std::int64_t ada = backend.AddUser();
  PlayerSession s(backend, ada, 1);
  backend.Stop();
  s.world.LoadSceneNow(app::kLeaderboardSceneName);
  auto* status = s.world.Find("Status");
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(s.RunUntil(
      [&] { return status->GetComponent<engine::Text>()->text == LeaderboardStatus::kNotAvailable; }, 5));
  EXPECT_TRUE(ShownRows(s.world).empty());
  // The game goes on: the menu button still leads back.
  s.world.Find("ButtonMenu")->GetComponent<engine::Button>()->Press();
  EXPECT_TRUE(s.RunUntil([&] { return s.SceneName() == app::kMenuSceneName; }, 3));
}

}  // namespace
