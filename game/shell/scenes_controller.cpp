/*
 * Gathers the ways a screen can lead to another scene. Delayed changes wait in a routine and then
 * call their immediate counterparts, ChangeScene or BackToPreviousScene. PlayGame adds the energy
 * check, the backend join and the start event around such a delayed change. The tutorial methods
 * work only on stored preferences and names, leaving the load itself to their caller.
 */
#include "game/shell/scenes_controller.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "game/common/scene_names.h"
#include "game/data/config_keys.h"
#include "game/data/energy.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/shell/scene_names.h"
#include "game/shell/vibration_manager.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/developer_keys.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/records/records.h"

namespace {

constexpr int kDevelopmentAmount = 25;

}  // namespace

void ScenesController::EveryFrame() {
  if (!OrvikSDK::DeveloperKeys::Enabled()) return;
  if (engine::Input::GetKeyDown("L")) GameDataManager::Instance()->UpdateEXP(kDevelopmentAmount);
  if (engine::Input::GetKeyDown("K")) GameDataManager::Instance()->UpdateCoin(kDevelopmentAmount);
}

void ScenesController::ChangeScene(const std::string& name) {
  if (name == SceneNames::MenuScene) OrvikSDK::OrvikSDKManager::Instance()->OnGameExit.Invoke();
  GetWorld().LoadScene(name);
}

// The routine runs on `target`, so it is that controller's `delay` that counts, not the caller's.
// Without an instance this controller does the work itself.
void ScenesController::ChangeSceneWithDelay(const std::string& name) {
  ScenesController* target = instance.Get();
  if (target == nullptr) target = this;
  target->StartRoutine(target->ChangeAfterDelay(name));
}

// The name is taken by value because the routine outlives the call that started it; a reference
// could dangle after the wait.
engine::Routine ScenesController::ChangeAfterDelay(std::string name) {
  co_await engine::Seconds(delay);
  ChangeScene(name);
}

// Loads the stored scene directly rather than through ChangeScene, so no OnGameExit is raised on
// this path.
void ScenesController::BackToPreviousScene() {
  GetWorld().LoadScene(engine::Prefs::GetString(PrefKeys::PreviousScene, PrefDefaults::PreviousScene));
}

void ScenesController::BackToPreviousSceneWithDelay() {
  ScenesController* target = instance.Get();
  if (target == nullptr) target = this;
  target->StartRoutine(target->BackAfterDelay());
}

engine::Routine ScenesController::BackAfterDelay() {
  co_await engine::Seconds(delay);
  BackToPreviousScene();
}

// The delayed changes wait in scaled time, so a screen that stopped the clock must call this for
// them to finish.
void ScenesController::TimeScaleOne() {
  GetWorld().SetTimeScale(1);
}

void ScenesController::PlayGame() {
  auto energyEntry = GameDataManager::Instance()->GetGameConfig<int>(ConfigKeys::CurrentEnergy());
  if (!energyEntry) return;  // configuration refused (cheat flag): no game
  if (energyEntry->ToInt() < 1) {
    engine::log::Info("Lack of Lives");
    if (engine::SceneObject* panel = Energy::Instance()->MarketplacePanel.Get()) panel->SetActive(true);
    VibrationManager::Get().Vibration(HapticTypes::Failure);
    return;
  }
  JoinGame join;
  join.coin = 0;
  join.config = JsonValue::object();
  // The join runs alongside the start of the game: its answer is only logged, and the scene change
  // does not wait for it.
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      join, OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug,
      engine::Prefs::GetProtectedString(PrefKeys::AccessToken), [](const Response<JoinGame>& answer) {
        engine::log::Info("{}", answer.success ? "start game" : "fail start game");
      });
  // Disabled because the scene stays up during the delay, when another press would spend energy
  // and join again.
  if (engine::SceneObject* start = GetWorld().Find(game::object_names::kButtonStart)) {
    if (auto* button = start->GetComponent<engine::Button>()) button->interactable = false;
  }
  // Only schedules the load, so the start event and the energy use below still run in this scene.
  ChangeSceneWithDelay(SceneNames::GameScene);
  OrvikSDK::OrvikSDKManager::Instance()->OnGameStart.Invoke();
  Energy::Instance()->UseEnergy(1);
}

void ScenesController::RunScenarios() {
  if (!isLaunchScreen) return;
  ScenesController* target = instance.Get();
  if (target == nullptr) target = this;
  target->StartRoutine(target->LaunchScreen());
}

// The two waits add up: with the default values, 1.6 s plus 0.85 s puts the menu 2.45 s after the
// start.
engine::Routine ScenesController::LaunchScreen() {
  co_await engine::Seconds(launchScreenDelay);
  ChangeSceneWithDelay(SceneNames::MenuScene);
}

std::string ScenesController::TryToOpenTutorialIfPlayerPressToStartGame(const std::string& name) {
  if (name == SceneNames::TutorialTrigger && engine::Prefs::GetInt(PrefKeys::TutorialWasOpened, 0) == 0) {
    engine::Prefs::SetInt(PrefKeys::TutorialWasOpened, 1);
    // Makes BackToPreviousScene lead from the tutorial into the game the player asked for.
    engine::Prefs::SetString(PrefKeys::PreviousScene, SceneNames::GameScene);
    return SceneNames::TutorialScene;
  }
  return name;
}

// Covers a tutorial opened by another route, so that the play button does not redirect to it
// later.
void ScenesController::MarkTutorialAsOpenedIfWeOpenTutorial(const std::string& name) {
  if (name == SceneNames::TutorialScene) engine::Prefs::SetInt(PrefKeys::TutorialWasOpened, 1);
}
