// Scene changes, the play button's energy check, the tutorial redirect and the start-up loader.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/haptics.h"
#include "engine/http/http_client.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "game/data/cheat_controller.h"
#include "game/data/energy.h"
#include "game/data/game_data_manager.h"
#include "game/shell/animation_controller.h"
#include "game/shell/loader.h"
#include "game/shell/scenes_controller.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/developer_keys.h"
#include "sdk/manager/orvik_sdk_manager.h"

namespace {

// Drives scene changes, the energy check, the tutorial redirect, the loader and the transition
// animations on a virtual clock, and checks which scene is active after given spans. The fixture
// registers four scenes whose builder creates a ScenesController and stores its address in
// controller_, so the pointer moves on with each such load. SDK listeners count game exits and
// starts, and API requests go to a client that the tests do not poll. Tests prepare game data or
// preferences first, call the controller and then run time, because scene changes take effect in a
// later frame or after a delay.
class SceneFlowTest : public ::testing::Test {
 protected:
  SceneFlowTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    for (const char* name : {"MenuScene", "GameScene", "TutorialScene", "Other"})
      world_.Scenes().Register(name, [this](engine::World& w) {
        controller_ = &w.CreateObject("ScenesController").AddComponent<ScenesController>();
      });
    world_.LoadSceneNow("MenuScene");
    sdk_ = OrvikSDK::OrvikSDKManager::Instance();
    sdk_->OnGameExit.AddListener([this] { ++exits_; });
    sdk_->OnGameStart.AddListener([this] { ++starts_; });
  }
  ~SceneFlowTest() override { OrvikSDK::ApiConnection::SetHttpClient(nullptr); }

  const std::string& Active() { return world_.ActiveScene().Name(); }
  // Stores the count before Energy is added, so the component starts with it. The panel begins
  // inactive, which makes its later activation a visible result, and the final frame lets the
  // component start. PlayGame also works on the object named "ButtonStart", so one is made here.
  Energy& AddEnergy(int count) {
    GameDataManager::Instance()->UpdateGameConfig("currentEnergy", count);
    auto& energy = world_.CreateObject("Energy").AddComponent<Energy>();
    energy.MarketplacePanel = world_.CreateObject("MarketplacePanel");
    energy.MarketplacePanel->SetActive(false);
    world_.CreateObject("ButtonStart").AddComponent<engine::Button>();
    world_.RunFrames(1);
    return energy;
  }

  engine::HttpClient http_;
  // Must stay ahead of world_, whose constructor takes it; members are built in declaration order.
  engine::VirtualClock clock_;
  engine::World world_;
  ScenesController* controller_ = nullptr;
  OrvikSDK::OrvikSDKManager* sdk_ = nullptr;
  int exits_ = 0;
  int starts_ = 0;
};

class RecordingHaptics final : public engine::HapticsService {
 public:
  void Play(engine::HapticFeedback kind) override { played.push_back(kind); }
  std::vector<engine::HapticFeedback> played;
};

TEST_F(SceneFlowTest, NoEnergyShowsTheMarketplaceAndStaysInTheMenu) {
  // Zero and a negative count must be refused alike. The stored value is compared with the same
  // number afterwards, so a refusal neither charges a point nor lifts -2 to 0.
  for (int energy : {0, -2}) {
    SCOPED_TRACE(energy);
    Energy& e = AddEnergy(energy);
    RecordingHaptics haptics;
    engine::HapticsService::Use(&haptics);
    engine::LogCapture log;
    controller_->PlayGame();
    world_.RunFor(1.5);
    // The recorder lives for one pass of the loop, so the static service pointer is cleared before
    // it goes out of scope.
    engine::HapticsService::Use(nullptr);
    EXPECT_TRUE(log.Contains("Lack of Lives"));
    EXPECT_TRUE(e.MarketplacePanel->ActiveSelf());
    EXPECT_EQ(haptics.played, std::vector<engine::HapticFeedback>{engine::HapticFeedback::Failure});
    EXPECT_EQ(Active(), "MenuScene");
    EXPECT_EQ(starts_, 0);
    EXPECT_EQ(GameDataManager::Instance()->GetGameConfig<int>("currentEnergy")->ToInt(), energy);
    // Makes room for the Energy of the next pass. The panel and button of this pass stay in the
    // world.
    world_.Destroy(&e.Object());
  }
}

TEST_F(SceneFlowTest, OneEnergyStartsTheGameAfterTheDelay) {
  AddEnergy(1);
  controller_->PlayGame();
  // The button is locked, the start event raised and the point taken within the call itself, from
  // 1 to 0. Only the scene load waits.
  EXPECT_FALSE(world_.Find("ButtonStart")->GetComponent<engine::Button>()->interactable);
  EXPECT_EQ(starts_, 1);
  EXPECT_EQ(GameDataManager::Instance()->GetGameConfig<int>("currentEnergy")->ToInt(), 0);
  // Still in the menu at 0.8 s and in the game at 0.9 s, which brackets the delay between the two.
  world_.RunFor(0.8);
  EXPECT_EQ(Active(), "MenuScene");
  world_.RunFor(0.1);
  EXPECT_EQ(Active(), "GameScene");
  EXPECT_EQ(exits_, 0);
}

TEST_F(SceneFlowTest, GoingToTheMenuRaisesTheExitEventOnlyThroughChangeScene) {
  // Leaves the menu first, to show that a change to another scene raises no exit event. The load
  // also replaces controller_, so the next call goes to the controller of "Other".
  controller_->ChangeScene("Other");
  world_.RunFrames(1);
  EXPECT_EQ(exits_, 0);
  controller_->ChangeScene("MenuScene");
  world_.RunFrames(1);
  EXPECT_EQ(exits_, 1);
  EXPECT_EQ(Active(), "MenuScene");
  controller_->ChangeScene("Other");
  world_.RunFrames(1);
  controller_->BackToPreviousScene();  // default "MenuScene", loaded directly
  world_.RunFrames(1);
  EXPECT_EQ(Active(), "MenuScene");
  EXPECT_EQ(exits_, 1);
  // A stored name takes the place of the default, and the delayed variant reads the same
  // preference.
  engine::Prefs::SetString("previousScene", "GameScene");
  controller_->BackToPreviousSceneWithDelay();
  world_.RunFor(0.9);
  EXPECT_EQ(Active(), "GameScene");
}

TEST_F(SceneFlowTest, ADelayedChangeRunsOnTheLatestControllerAndEndsWithItsScene) {
  ScenesController* first = controller_;
  auto& second = world_.CreateObject("Second").AddComponent<ScenesController>();
  EXPECT_EQ(ScenesController::instance.Get(), &second);
  first->ChangeSceneWithDelay("Other");
  world_.Destroy(&second.Object());  // the routine ran on `second`: it goes with it
  // A full second passes, so a change that was merely waiting would have had time to happen.
  world_.RunFor(1.0);
  EXPECT_EQ(Active(), "MenuScene");
}

TEST_F(SceneFlowTest, TheLaunchScreenOpensTheMenuAfterBothDelays) {
  controller_->ChangeScene("Other");
  world_.RunFrames(1);
  // The controller's first frame ran with the flag off, so the scenario is started by hand once
  // the flag is set.
  controller_->isLaunchScreen = true;
  controller_->RunScenarios();
  // The two delays together end between 2.4 s and 2.5 s.
  world_.RunFor(2.4);
  EXPECT_EQ(Active(), "Other");
  world_.RunFor(0.1);
  EXPECT_EQ(Active(), "MenuScene");
}

TEST_F(SceneFlowTest, TheTutorialRedirectFiresOnceForItsTriggerName) {
  EXPECT_EQ(controller_->TryToOpenTutorialIfPlayerPressToStartGame("GameScene"), "GameScene");
  // The longer name is the trigger; plain "GameScene" passed through above. The redirect marks the
  // tutorial as opened and stores "GameScene" as the way back, and that mark makes the second call
  // return its argument unchanged.
  EXPECT_EQ(controller_->TryToOpenTutorialIfPlayerPressToStartGame("GameSceneeee"), "TutorialScene");
  EXPECT_EQ(engine::Prefs::GetInt("tutorialWasOpened"), 1);
  EXPECT_EQ(engine::Prefs::GetString("previousScene"), "GameScene");
  EXPECT_EQ(controller_->TryToOpenTutorialIfPlayerPressToStartGame("GameSceneeee"), "GameSceneeee");
  engine::Prefs::DeleteAll();
  // Starting from empty preferences, a name other than the tutorial's must not even create the
  // key.
  controller_->MarkTutorialAsOpenedIfWeOpenTutorial("GameScene");
  EXPECT_FALSE(engine::Prefs::HasKey("tutorialWasOpened"));
  controller_->MarkTutorialAsOpenedIfWeOpenTutorial("TutorialScene");
  EXPECT_EQ(engine::Prefs::GetInt("tutorialWasOpened"), 1);
}

TEST_F(SceneFlowTest, TheDevelopmentKeyAddsExpOnlyInDevelopment) {
  for (const bool development : {false, true}) {
    OrvikSDK::DeveloperKeys::Enable(development);
    const int before = GameDataManager::Instance()->GetEXP();
    const auto hook = engine::Input::Attach(world_);
    engine::Input::InjectKey("L");
    world_.RunFrames(2);
    // Each pass attaches its own hook, so it is taken off again; otherwise the second pass would
    // run with two.
    world_.RemoveFrameStartHook(hook);
    OrvikSDK::DeveloperKeys::Enable(false);
    EXPECT_EQ(GameDataManager::Instance()->GetEXP(), before + (development ? 25 : 0)) << development;
  }
}

TEST_F(SceneFlowTest, TheLoaderOpensItsSceneOnceAfterTheLoad) {
  auto& loader = world_.CreateObject("Loader").AddComponent<Loader>();
  loader.MainScene = "Other";
  world_.RunFor(1);
  EXPECT_EQ(Active(), "MenuScene");  // no answer yet: waiting
  int loads = 0;
  // Replaces the fixture's builder for "Other" with one that counts loads. It creates no
  // controller, so controller_ is not renewed by this load.
  world_.Scenes().Register("Other", [&loads](engine::World&) { ++loads; });
  loader.loadedDB = true;  // as the load's action does
  // One frame more than a single change needs leaves room for a repeated load to show up in the
  // count.
  world_.RunFrames(3);
  EXPECT_EQ(Active(), "Other");
  EXPECT_EQ(loads, 1);
}

}  // namespace

namespace {

TEST_F(SceneFlowTest, TransitionsAreCopiesOfTheirTemplates) {
  int built = 0;
  // Closing copies are parented to the object of this name once isSetToAnimationHolder is on.
  auto& holder = world_.CreateObject("AnimationHolder");
  auto& animations = world_.CreateObject("Animations").AddComponent<AnimationController>();
  // The builder runs once per copy, so `built` counts copies and the height of 2 shows that the
  // builder's changes reach the copy.
  animations.animationSceneOn = engine::Template("Open", [&built](engine::SceneObject& root) {
    root.transform.SetLocalPosition({0, 2, 0});
    ++built;
  });
  animations.animationSceneOff = engine::Template("Close", [&built](engine::SceneObject&) { ++built; });
  world_.RunFrames(1);
  ASSERT_NE(world_.Find("Open (copy)"), nullptr);
  EXPECT_FLOAT_EQ(world_.Find("Open (copy)")->transform.LocalPosition().y, 2);

  animations.isSetToAnimationHolder = true;
  animations.SceneWillBeClosedSoon();
  // Looked up without running a frame: the closing copy exists as soon as the call returns.
  engine::SceneObject* closing = world_.Find("Close (copy)");
  ASSERT_NE(closing, nullptr);
  EXPECT_EQ(closing->transform.Parent(), &holder.transform);
  EXPECT_FLOAT_EQ(closing->transform.LocalScale().x, 1.5f);
  animations.animateSceneOff = false;
  animations.SceneWillBeClosedSoon();
  // One opening and one closing copy. The last call adds none because animateSceneOff is off.
  EXPECT_EQ(built, 2);
}

}  // namespace
