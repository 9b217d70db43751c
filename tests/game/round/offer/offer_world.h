// A round against the real local backend: the game's round assembly (no spawning, no count-in),
// the continue offer's panel, the SDK manager with its payment popups, and the local test ads.
// The game-over scene is the real result screen; the menu is an empty scene.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenes/continue_offer_panel.h"
#include "app/scenes/game_over_scene.h"
#include "app/scenes/start_scene.h"
#include "engine/ads/local_test_ads.h"
#include "engine/ads/test_ad_overlay.h"
#include "engine/audio/scene/audio_clips.h"
#include "engine/core/assets.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/content/sound/sounds.h"
#include "game/data/data_manager.h"
#include "game/round/ads_manager.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_builder.h"
#include "game/round/round_data.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/popups/transaction_result_popup.h"
#include "support/backend_world.h"

namespace offer_test {

inline const std::string kAdUnit = "0123456789abcdef";

inline engine::ads::LocalTestAdOptions QuickAds() {
  engine::ads::LocalTestAdOptions options;
  options.loadSeconds = 0.1;
  options.initSeconds = 0;
  options.adSeconds = 2;
  return options;
}

class OfferWorld;

// The offer tests' own backend, which knows this game's version.
class OfferBackendTest : public ::testing::Test {
 protected:
  OfferBackendTest() { backend.SetGameVersion(game_test::kGameSlug, "0.1.0"); }
  test_support::BackendProcess backend;
};

class OfferWorld {
 public:
  explicit OfferWorld(test_support::BackendProcess& backend)
      : game(backend), physics(game.World()), ads(game.World(), QuickAds()) {
    engine::Random::InitState(5);
    engine::Resources::ClearCache();
    game::sound::LoadGameSounds();
    engine::Screen::SetSize(540, 960);
    engine::ads::AdNetwork::Use(&ads);
    engine::ads::AdSettings::Current() = {std::string(86, 'k'), kAdUnit};
    app::AddSdkManager(game.World());
    bool loaded = false;
    DataManager::Instance()->LoadData([&loaded] { loaded = true; });
    game.RunUntil([&] { return loaded; }, 2);
    engine::World& world = game.World();
    world.Scenes().Register("GameScene", [this](engine::World& w) {
      game::RoundSettings settings;
      settings.countIn = false;
      settings.background = false;
      settings.tuning.generationStartPosition = -100000;  // nothing spawns by itself
      round = game::BuildRound(w, settings);
      app::BuildContinueOfferPanel(w, *round.controller);
      AdsManager::Instance();
    });
    world.Scenes().Register("GameOverScene", app::BuildGameOverScene);
    world.Scenes().Register("MenuScene", [](engine::World&) {});
  }
  ~OfferWorld() {
    engine::Time::SetTimeScale(1);
    engine::ads::AdNetwork::Use(nullptr);
    engine::ads::AdSettings::Current() = {};
    engine::Audio::Reset();
  }

  void StartRound() {
    game.World().LoadSceneNow("GameScene");
    game.Run(0.5);
  }
  game::GameController& Controller() { return *round.controller; }

  // Enemies out on the field, far from the character.
  std::vector<engine::SceneObject*> PlaceEnemies(int n) {
    std::vector<engine::SceneObject*> out;
    for (int i = 0; i < n; ++i)
      out.push_back(round.pool->Instantiate(i % 2 ? "Enemy2" : "Enemy1", {0, -40.0f - 3 * i, 0}, {}));
    return out;
  }
  // The character touches an enemy, as the physics would report it.
  void FatalContact() {
    engine::SceneObject* enemy = round.pool->Instantiate("Enemy1", {0, -200, 0}, {});
    engine::Contact contact;
    contact.other = enemy;
    round.playerController->OnContact(contact);
  }
  int Active(const char* tag) {
    std::vector<engine::SceneObject*> found;
    game.World().FindAllWithTag(tag, found);
    return static_cast<int>(found.size());
  }
  bool OfferShown() {
    engine::SceneObject* panel = Controller().payorMenuPanel.Get();
    return panel && panel->ActiveSelf();
  }
  std::string Label(const char* name) {
    engine::SceneObject* object = game.World().Find(name);
    auto* text = object ? object->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<none>";
  }
  bool Press(const char* name) {
    engine::SceneObject* object = game.World().Find(name);
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button || !button->interactable) return false;
    button->Press();
    return true;
  }
  // The message of the newest transaction result popup ("" when none is up).
  std::string ResultMessage() {
    std::vector<OrvikSDK::TransactionResultPopup*> popups;
    game.World().FindAll(popups);
    if (popups.empty()) return "";
    engine::Text* text = popups.back()->MessageText.Get();
    return text ? text->text : "";
  }

  // Runs frames until a result popup shows a message (they close themselves after a second).
  std::string AwaitResult(double limitSeconds = 2) {
    game.RunUntil([&] { return !ResultMessage().empty(); }, limitSeconds);
    return ResultMessage();
  }
  // The player's backend coin balance, as the game reads it.
  int Balance() {
    int balance = -1;
    game::round_data::GetCoin([&balance](int b) { balance = b; });
    game.Settle();
    game.World().RunFrames(1);
    return balance;
  }

  game_test::BackendWorld game;
  engine::PhysicsWorld2D physics;
  engine::ads::LocalTestAdNetwork ads;
  game::RoundObjects round;
};

// A round world on the offer tests' backend, fresh for every test.
class OfferTest : public OfferBackendTest {
 protected:
  OfferWorld w{backend};
};

}  // namespace offer_test
