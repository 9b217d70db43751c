// The development keys against the real backend: in a player's game K, L and a held B do nothing;
// with the keys enabled (a development build or --dev) K books +25 on the backend per press, L adds
// 25 Exp, and holding B keeps one test popup open instead of stacking one per frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenes/start_scene.h"
#include "engine/core/assets.h"
#include "engine/input/input.h"
#include "game/data/data_manager.h"
#include "game/data/game_data_manager.h"
#include "game/shell/scenes_controller.h"
#include "sdk/manager/developer_keys.h"
#include "sdk/popups/confirmation_popup_v2.h"
#include "support/backend_world.h"

namespace {

using game_test::BackendWorld;
using test_support::BackendProcess;

struct KeysCase {
  const char* name;
  bool enabled;
  std::vector<std::string> ledger;  // after two presses of K
  int exp;                          // Exp gained by one press of L
  int popups;                       // test popups up after holding B for a second
};

class DeveloperKeysE2e : public ::testing::TestWithParam<KeysCase> {
 protected:
  static void SetUpTestSuite() {
    backend_ = std::make_unique<BackendProcess>();
    backend_->SetGameVersion(game_test::kGameSlug, "0.1.0");
  }
  static void TearDownTestSuite() { backend_.reset(); }
  ~DeveloperKeysE2e() override {
    OrvikSDK::DeveloperKeys::Enable(false);
    engine::Resources::ClearCache();
  }
  static inline std::unique_ptr<BackendProcess> backend_;
};

TEST_P(DeveloperKeysE2e, KeysWorkOnlyWhenEnabled) {
  const KeysCase& c = GetParam();
  OrvikSDK::DeveloperKeys::Enable(c.enabled);
  BackendWorld game(*backend_);
  engine::Resources::ClearCache();
  engine::Input::Attach(game.World());
  app::AddSdkManager(game.World());
  game.World().CreateObject("ScenesController").AddComponent<ScenesController>();
  bool loaded = false;
  DataManager::Instance()->LoadData([&loaded] { loaded = true; });
  ASSERT_TRUE(game.RunUntil([&] { return loaded; }, 2));
  const int exp = GameDataManager::Instance()->GetEXP();

  for (int press = 0; press < 2; ++press) {
    engine::Input::InjectKey("K");
    game.Run(0.1);
  }
  engine::Input::InjectKey("L");
  game.Run(0.1);
  engine::Input::QueueKeyDown("B");
  game.Run(1);
  std::vector<OrvikSDK::ConfirmationPopupV2*> popups;
  game.World().FindAll(popups);
  engine::Input::QueueKeyUp("B");
  game.Run(0.1);
  engine::Input::Detach(game.World());

  EXPECT_EQ(backend_->Ledger(game.PlayerId()), c.ledger);
  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), exp + c.exp);
  EXPECT_EQ(static_cast<int>(popups.size()), c.popups);
}

INSTANTIATE_TEST_SUITE_P(DeveloperKeys, DeveloperKeysE2e,
                         ::testing::Values(KeysCase{"PlayersGame", false, {}, 0, 0},
                                           KeysCase{"DevelopmentRun", true, {"25", "25"}, 25, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
