// A warm round frame allocates nothing, with or without a pickup collected in it: the round
// scene as the game builds it, after the first load of the player's data, clones out and the
// Destroy sweep on, the pool warm, the data manager's background sync off (its saves and reloads
// are HTTP work, not the round's).
#include <gtest/gtest.h>

#include <memory>

#include "app/scenes/game_over_scene.h"
#include "app/scenes/game_scene.h"
#include "common/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/ui_runtime.h"
#include "game/data/cheat_controller.h"
#include "game/data/data_manager.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/round_builder.h"
#include "game/round/round_data.h"
#include "game/round/round_view.h"
#include "support/backend_world.h"

namespace {

using game::round_data::Booster;

constexpr double kStep = 0.02;

// As in the game, the round opens after the first load of the player's data (the loader waits
// for it), here from the real local backend.
class RoundFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    backend_ = std::make_unique<test_support::BackendProcess>();
    backend_->SetGameVersion(game_test::kGameSlug, "0.1.0");
  }
  static void TearDownTestSuite() { backend_.reset(); }

  RoundFrames() {
    engine::log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::Random::InitState(20261224);
    engine::Screen::SetSize(540, 960);
    CheatController::IsCheating = false;
    bool loaded = false;
    DataManager::Instance()->LoadData([&loaded] { loaded = true; });
    game.RunUntil([&] { return loaded; }, 5);
    world.Scenes().Register(app::kGameSceneName, app::BuildGameScene);
    world.Scenes().Register(app::kGameOverSceneName, app::BuildGameOverScene);
    world.LoadSceneNow(app::kGameSceneName);
  }

  void Frame() { world.RunFrames(1, kStep); }
  // Clones out and the sweep on; the clones keep the character safe, so the round goes on.
  void PressBuffs() {
    game::BuffsController& buffs = *game::BuffsController::Instance;
    buffs.StopAllRoutines();
    game::round_data::UpdateBooster(Booster::Clone, 1);
    game::round_data::UpdateBooster(Booster::Destroy, 1);
    buffs.buffClone = buffs.buffDestroy = true;
    buffs.cooldownClone = buffs.cooldownDestroy = 60;
    buffs.BuffClone();
    buffs.BuffDestroy();
  }
  // Coins and tokens collected so far by the character and the clones.
  static int Pickups() {
    const std::optional<game::RoundView> round = game::ViewRound();
    return round ? round->coinsCollected + round->tokensCollected : 0;
  }
  void WarmUp() {
    game::SetRoundFeedback(nullptr);  // with no audio device here, sound requests would log
    for (int i = 0; i < 50; ++i)
      Frame();  // the count-in
    DataManager::Instance()->CancelInvoke();
    DataManager::Instance()->SetEnabled(false);
    for (int i = 0; i < 3000; ++i) {  // every copy the field needs has been made
      if (i % 400 == 0) PressBuffs();
      Frame();
    }
    game.Settle();  // the round's own requests (the balance) have been answered
  }

  static inline std::unique_ptr<test_support::BackendProcess> backend_;
  game_test::BackendWorld game{*backend_};
  engine::World& world = game.World();
  engine::PhysicsWorld2D physics{world};
  engine::UiRuntime ui{world};
};

TEST_F(RoundFrames, WarmFramesAllocateNothingWithOrWithoutAPickup) {
  ASSERT_TRUE(DataManager::Instance()->HasLoadedOnce());
  WarmUp();
  uint64_t quietFrames = 0, quietAllocations = 0, pickupFrames = 0, pickupAllocations = 0;
  for (int press = 0; press < 4; ++press) {
    PressBuffs();  // a button press, not a frame of play
    Frame();
    for (int i = 0; i < 400; ++i) {
      const int before = Pickups();
      bench::AllocationScope scope;
      Frame();
      const uint64_t made = scope.Allocations();
      if (Pickups() != before) {
        ++pickupFrames;
        pickupAllocations += made;
      } else {
        ++quietFrames;
        quietAllocations += made;
      }
    }
  }
  ASSERT_TRUE(game::GameController::Instance && game::GameController::Instance->isPlay) << "the round ended";
  ASSERT_GT(quietFrames, 100u);
  ASSERT_GT(pickupFrames, 5u) << "the field should hold coins and tokens to collect";
  EXPECT_EQ(quietAllocations, 0u) << "over " << quietFrames << " frames without a pickup";
  EXPECT_EQ(pickupAllocations, 0u) << "over " << pickupFrames << " frames with a pickup";
}

}  // namespace
