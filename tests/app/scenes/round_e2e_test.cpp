// The game's round scene end to end, on a virtual clock, against the real local backend: an input
// script taps through a round until the character dies, declines the offer, and the game-over
// scene shows the scores that were saved with the player's data on the backend. Then the autoplay
// player plays a few rounds on its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <thread>

#include "app/autoplay/autoplay_bot.h"
#include "app/scenes/game_over_scene.h"
#include "app/scenes/game_scene.h"
#include "app/scenes/register_scenes.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/input/input_script_player.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/script_targets.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_runtime.h"
#include "game/data/cheat_controller.h"
#include "game/data/data_manager.h"
#include "game/data/pref_keys.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/records.h"
#include "support/backend_process.h"
#include "support/settled_run.h"

namespace {

// The game's world as the app makes it, with the shared HTTP client polled every frame. Before
// each frame the network is settled (real time, bounded), so to the game the backend answers
// within the frame a request went out and the run reads in game seconds only.
class RoundSession {
 public:
  explicit RoundSession(test_support::BackendProcess& backend)
      : backend_(backend), http_(engine::HttpClient::Shared()) {
    engine::Random::InitState(20261223);
    engine::Screen::SetSize(540, 960);
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = backend.BaseUrl();
    OrvikSDK::ApiConnection::SetSecret(backend.SigningKey());
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    backend.SetGameVersion("switchback", "1.0.0");
    player_ = backend.AddUser();
    token_ = backend.Token(player_);
    // Started as after the login: the token sits in the protected store.
    engine::Prefs::SetProtectedString(PrefKeys::AccessToken, token_);
    poll_ = world.AddFrameStartHook([this] { http_.Poll(); });
    RegisterGameScenes(world);  // the menu, the round and the rest, as the app has them
  }
  ~RoundSession() {
    world.RemoveFrameStartHook(poll_);
    Settle();
    OrvikSDK::ApiConnection::SetSecret("");
    OrvikSDK::ApiConnection::BaseURL.clear();
    engine::Prefs::DeleteAll();
  }
  void Settle() { scene_test::Settle(http_); }
  bool RunUntil(const std::function<bool()>& done, double limit) {
    return scene_test::RunUntilSettled(world, http_, done, limit);
  }
  std::string StoredConfig() {
    std::optional<UserResponse> answer;
    OrvikSDK::ApiConnection::GetMe<UserResponse>(token_,
                                                 [&answer](UserResponse a) { answer = std::move(a); });
    Settle();
    if (!answer || !answer->user) return {};
    for (const Game& game : answer->user->games)
      return records::WriteJsonText(game.config);
    return {};
  }
  std::string SceneName() { return world.ActiveScene().Name(); }

  test_support::BackendProcess& backend_;
  engine::HttpClient& http_;
  engine::VirtualClock clock;
  engine::World world{clock};
  engine::PhysicsWorld2D physics{world};
  engine::UiRuntime ui{world};
  std::int64_t player_ = 0;
  std::string token_;
  engine::World::HookId poll_ = 0;
};

int ConfigInt(const std::string& config, const std::string& key) {
  std::smatch m;
  if (!std::regex_search(config, m, std::regex("\"Key\":\"" + key + "\",\"Value\":(-?[0-9]+)"))) return -1;
  return std::stoi(m[1]);
}

TEST(RoundSceneE2E, AScriptedRoundTapsCollectsDiesAndShowsTheSavedScores) {
  test_support::BackendProcess backend;
  RoundSession s(backend);
  s.world.LoadSceneNow(app::kGameSceneName);

  // The tap-to-turn presses of a recorded round; the character dies once they run out.
  engine::InputScript script;
  std::string error;
  ASSERT_TRUE(engine::LoadInputScript(SWITCHBACK_ROUND_SCRIPT, script, error)) << error;
  engine::InputScriptPlayer player(s.world, script, engine::UiClickLocator(s.world));

  int turns = 0;
  bool lastDirection = true;
  auto* controller = game::GameController::Instance;
  auto* character = controller->playerController.Get();
  ASSERT_TRUE(s.RunUntil([&] { return controller->isPlay; }, 2));
  ASSERT_TRUE(s.RunUntil(
      [&] {
        if (character->isMovingLeft != lastDirection) {
          lastDirection = character->isMovingLeft;
          ++turns;
        }
        return controller->timerAD;
      },
      240));
  EXPECT_GE(turns, 5);
  const int score = controller->score;
  const int coins = character->lastGameCoin;
  EXPECT_GT(score, 0);
  EXPECT_GT(coins, 0);

  // The offer is open with its countdown; declining it ends the round.
  engine::SceneObject* offer = s.world.Find("PayOrMenuPanel");
  ASSERT_NE(offer, nullptr);
  auto* timer = s.world.Find("TimerText")->GetComponent<engine::Text>();
  EXPECT_EQ(timer->text, "14");
  engine::InputScript decline;
  ASSERT_TRUE(engine::ParseInputScript(
      std::to_string(s.world.Time().unscaledTime + 1) + " click ButtonNoThanks\n", decline, error));
  engine::InputScriptPlayer declining(s.world, decline, engine::UiClickLocator(s.world));
  ASSERT_TRUE(s.RunUntil([&] { return s.SceneName() == app::kGameOverSceneName; }, 5));

  auto label = [&](const char* name) { return s.world.Find(name)->GetComponent<engine::Text>()->text; };
  s.RunUntil([] { return false; }, 0.1);  // the labels are filled on the screen's first frame
  EXPECT_EQ(label("TextValue"), std::to_string(score));
  EXPECT_EQ(label("TextScoreResultBest"), "Best score: " + std::to_string(score));
  // The data manager's next save tick takes them to the backend.
  s.RunUntil([] { return false; }, 2.5);
  const std::string config = s.StoredConfig();
  EXPECT_EQ(ConfigInt(config, "CurrentScore"), score) << config;
  EXPECT_EQ(ConfigInt(config, "HighScore"), score) << config;
  std::printf("scripted round: score %d, %d coins, %d turns\n", score, coins, turns);
}

TEST(RoundSceneE2E, KeysPauseAndResumeTheRoundAndTurnTheCharacter) {
  test_support::BackendProcess backend;
  RoundSession s(backend);
  s.world.LoadSceneNow(app::kGameSceneName);
  auto* controller = game::GameController::Instance;
  auto* character = controller->playerController.Get();
  ASSERT_TRUE(s.RunUntil([&] { return controller->isPlay; }, 5));
  auto* pauseController = controller->Object().GetComponent<game::PauseController>();
  ASSERT_NE(pauseController, nullptr);
  engine::SceneObject* pauseScreen = pauseController->canvasPause.Get();
  ASSERT_NE(pauseScreen, nullptr);

  struct Step {
    const char* key;
    bool paused;  // after the key
  };
  for (const Step& step : {Step{"P", true}, Step{"P", false}, Step{"Escape", true}, Step{"Escape", false}}) {
    engine::Input::InjectKey(step.key);
    s.RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(pauseScreen->ActiveSelf(), step.paused) << step.key;
    EXPECT_EQ(engine::Time::TimeScale(), step.paused ? 0.f : 1.f) << step.key;
    EXPECT_EQ(controller->isPlay, !step.paused) << step.key;
  }
  for (const char* key : {"Space", "Return"}) {
    const bool before = character->isMovingLeft;
    engine::Input::InjectKey(key);
    s.RunUntil([] { return false; }, 0.1);
    EXPECT_NE(character->isMovingLeft, before) << key << " turns like a tap";
  }
  // Paused, a turn key does nothing.
  engine::Input::InjectKey("P");
  s.RunUntil([] { return false; }, 0.1);
  const bool paused = character->isMovingLeft;
  engine::Input::InjectKey("Space");
  s.RunUntil([] { return false; }, 0.1);
  EXPECT_EQ(character->isMovingLeft, paused);
}

TEST(RoundSceneE2E, TheAutoplayPlayerPlaysRoundAfterRound) {
  test_support::BackendProcess backend;
  RoundSession s(backend);
  s.world.LoadSceneNow(app::kGameSceneName);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    app::AutoplayBot bot(s.world, out);
    s.RunUntil([&] { return bot.RoundsFinished() >= 3; }, 900);
    EXPECT_GE(bot.RoundsFinished(), 3);
  }
  std::rewind(out);
  char line[256];
  int rounds = 0, best = 0;
  const std::regex format(
      R"(round: score=(\d+) coins=\d+ tokens=\d+ seconds=[0-9.]+ continues_paid=0 continues_ad=0 end=(decline|enemy|timeout|quit)\n)");
  const std::regex reward(R"(reward: coins=\d+ tokens=\d+ booked=1\n)");
  int rewards = 0;
  while (std::fgets(line, sizeof line, out)) {
    std::fputs(line, stdout);
    std::cmatch m;
    if (std::regex_match(line, reward)) {
      ++rewards;
      continue;
    }
    ASSERT_TRUE(std::regex_match(line, m, format)) << line;
    best = std::max(best, std::stoi(m[1]));
    ++rounds;
  }
  std::fclose(out);
  EXPECT_GE(rounds, 3);
  EXPECT_GE(rewards, rounds - 1);  // each finished round's rewards were booked (the last may be pending)
  EXPECT_GT(best, 0);
}

// The round lines of `rounds` rounds played by the human player from the given seeds.
std::vector<std::string> HumanRounds(uint64_t gameSeed, uint64_t playerSeed, int rounds) {
  test_support::BackendProcess backend;
  RoundSession s(backend);
  engine::Random::InitState(gameSeed);
  s.world.LoadSceneNow(app::kGameSceneName);
  std::FILE* out = std::tmpfile();
  {
    app::AutoplayBot bot(s.world, out);
    bot.SetSkill(app::AutoplaySkill::Human, playerSeed);
    s.RunUntil([&] { return bot.RoundsFinished() >= rounds; }, 600);
  }
  std::rewind(out);
  std::vector<std::string> lines;
  char line[256];
  while (std::fgets(line, sizeof line, out))
    if (std::string_view(line).starts_with("round: ")) lines.emplace_back(line);
  std::fclose(out);
  return lines;
}

TEST(RoundSceneE2E, TheHumanPlayerRepeatsItsRoundsFromItsSeed) {
  const std::vector<std::string> first = HumanRounds(77, 5, 2);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(HumanRounds(77, 5, 2), first);
  EXPECT_NE(HumanRounds(77, 6, 2), first);  // the player's own seed changes its taps
}

}  // namespace

// Not a test: writes the presses of an autoplay round from the scripted test's start as an input
// script (run with --gtest_also_run_disabled_tests to make tests/app/scenes/scripted_round.txt).
TEST(RoundSceneE2E, DISABLED_RecordAScriptedRound) {
  test_support::BackendProcess backend;
  RoundSession s(backend);
  s.world.LoadSceneNow(app::kGameSceneName);
  app::AutoplayBot bot(s.world, stdout);
  s.RunUntil([] { return game::GameController::Instance && game::GameController::Instance->timerAD; }, 600);
  for (const auto& press : bot.Presses())
    std::printf("%.4f tap %.0f %.0f\n", press.time - 0.002, press.point.x, press.point.y);
}
