// The stops of the screen tour, in the order a player meets the screens. A new screen joins with
// one line at the end of the list in TourStops(), usually SceneStop("<png name>", "<scene name>").
#include <string>

#include "app/scenes/game_over_scene.h"
#include "app/scenes/game_scene.h"
#include "app/scenes/leaderboard_scene.h"
#include "app/scenes/loader_scene.h"
#include "app/scenes/lobby_scene.h"
#include "app/scenes/match_scene.h"
#include "app/scenes/menu_scene.h"
#include "app/scenes/settings_scene.h"
#include "app/scenes/start_scene.h"
#include "app/scenes/store_scene.h"
#include "app/tour/tour_guide.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/data/energy.h"
#include "game/data/game_data_manager.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_notes.h"
#include "game/round/ads_manager.h"
#include "game/round/camera_background.h"
#include "sdk/login/process_deep_link_mngr.h"
#include "sdk/popups/confirmation_popup_v2.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/popups/transaction_result_popup.h"

namespace app {
namespace {

using Login = OrvikSDK::ProcessDeepLinkMngr;

bool InScene(engine::World& world, const char* name) {
  return world.ActiveScene().Name() == name;
}

// Presses the control on the first active object of that name, as a tap on it would.
void Press(engine::World& world, const char* name) {
  if (engine::SceneObject* object = world.Find(name))
    if (auto* button = object->GetComponent<engine::Button>()) button->Press();
}

// The start screen with one of the login's panels up (the login itself goes on underneath).
TourStop StartPanel(const char* name, Login::Status status) {
  TourStop stop;
  stop.name = name;
  stop.enter = [status](engine::World&) {
    if (Login* login = Login::Instance()) login->UpdateStatus(status);
  };
  stop.ready = [](engine::World& world) { return InScene(world, kStartSceneName); };
  stop.settle = 0.1;
  return stop;
}

TourStop Stop(const char* name, std::function<void(engine::World&)> enter,
              std::function<bool(engine::World&)> ready = {}, double settle = 0.5, double limit = 20) {
  return {name, std::move(enter), std::move(ready), settle, limit, {}};
}

game::PauseController* RoundPause(engine::World& world) {
  return world.FindFirst<game::PauseController>();
}

void CloseResultPopups(engine::World& world) {
  std::vector<OrvikSDK::TransactionResultPopup*> shown;
  world.FindAll<OrvikSDK::TransactionResultPopup>(shown);
  for (auto* popup : shown)
    world.Destroy(&popup->Object());
}

}  // namespace

std::vector<TourStop> TourStops() {
  return {
      // ---- the first screen and its panels ----
      StartPanel("start-signing-in", Login::Status::None),
      StartPanel("start-use-the-launcher", Login::Status::NotLoggedInWithLauncher),
      StartPanel("start-get-the-launcher", Login::Status::NoApp),
      StartPanel("start-service-unreachable", Login::Status::ServiceUnreachable),
      Stop(
          "loader",
          [](engine::World&) {
            if (Login* login = Login::Instance()) login->UpdateStatus(Login::Status::None);
          },
          [](engine::World& world) { return InScene(world, kLoaderSceneName); }, 0),
      // ---- the menu ----
      Stop(
          "menu", {}, [](engine::World& world) { return InScene(world, kMenuSceneName); }, 1.5),
      Stop("energy-shop",
           [](engine::World&) {
             if (Energy* energy = Energy::Instance(); energy && energy->MarketplacePanel)
               energy->MarketplacePanel->SetActive(true);
           }),
      // ---- a round ----
      Stop(
          "round",
          [](engine::World& world) {
            if (Energy* energy = Energy::Instance(); energy && energy->MarketplacePanel)
              energy->MarketplacePanel->SetActive(false);
            GameDataManager::Instance()->UpdateGameConfig("currentEnergy", 5);  // a start is never refused
            Press(world, "ButtonStart");
          },
          [](engine::World& world) { return InScene(world, kGameSceneName); }, 3.6),
      Stop("pause",
           [](engine::World& world) {
             if (auto* pause = RoundPause(world)) pause->PauseBegin();
           }),
      // Nobody steers: the character runs into an enemy soon.
      Stop(
          "continue-offer",
          [](engine::World& world) {
            if (auto* pause = RoundPause(world)) pause->PauseEnd();
          },
          [](engine::World& world) { return world.Find("PayOrMenuPanel") != nullptr; }, 1, 120),
      // ---- the payment popups, over the offer ----
      Stop(
          "payment-confirmation", [](engine::World& world) { Press(world, "ButtonPay"); },
          [](engine::World&) { return OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get() != nullptr; }, 1),
      Stop(
          "payment-waiting",
          [](engine::World&) {
            if (auto* asked = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get()) asked->Cancel();
            // A payment whose answer never comes: the popup stays on its waiting spinner.
            auto* waiting = OrvikSDK::OrvikPay::ConfirmationPopup(
                OrvikSDK::Confirmation(OrvikSDK::ProcessType::GamePurchase, "Continue",
                                       OrvikSDK::CurrencyType::Coin, 1),
                [] {}, [] {});
            if (waiting) waiting->Confirm();
          },
          {}, 1),
      Stop("payment-success",
           [](engine::World&) {
             if (auto* waiting = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get())
               waiting->UpdateStatus(OrvikSDK::TransactionStatus::Destroy);
             OrvikSDK::OrvikPay::TransactionResultPopup({true, "Your order has been succcess"});
           }),
      Stop("payment-failure",
           [](engine::World& world) {
             CloseResultPopups(world);
             OrvikSDK::OrvikPay::TransactionResultPopup({false, "Something went wrong"});
           }),
      // ---- the result screen and a rewarded ad ----
      Stop(
          "result",
          [](engine::World& world) {
            CloseResultPopups(world);
            Press(world, "ButtonNoThanks");
          },
          [](engine::World& world) { return InScene(world, kGameOverSceneName); }, 1.5),
      [] {
        TourStop ad = Stop(
            "test-ad", [](engine::World&) { AdsManager::Instance()->ShowRewarded([] {}); },
            [](engine::World& world) { return world.Find("TestAdOverlay") != nullptr; }, 1, 10);
        ad.leave = [](engine::World& world) { Press(world, "AdCloseButton"); };
        return ad;
      }(),
      // ---- screens that join later: one line each ----
      SceneStop("store", kStoreSceneName),
      SceneStop("leaderboard", kLeaderboardSceneName),
      SceneStop("settings", kSettingsSceneName),
      SceneStop("two-players-lobby", kLobbySceneName),
      SceneStop("two-players-match", kMatchSceneName),
      // The rival gone for good: the match ends on the panel that says so.
      Stop(
          "two-players-opponent-left",
          [](engine::World&) {
            if (auto* match = game::GameControllerMultiplayer::Instance)
              match->GameOverDeparture(game::MatchNotes::kOpponentLeft);
          },
          [](engine::World& world) {
            auto* match = game::GameControllerMultiplayer::Instance;
            return InScene(world, kMatchSceneName) && match && match->Over();
          }),
  };
}

}  // namespace app
