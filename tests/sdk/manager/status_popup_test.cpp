/*
 * Drives status popups through the manager and reads the outcome from its canvas and the world's
 * time scale. Showing a popup stops game time; replacing or hiding one removes the old object only
 * at the end of a frame, so frames are run before leftovers are counted. The remaining tests cover
 * a scene change, the developer key and a rotating component in a world of its own.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "sdk/manager/developer_keys.h"
#include "sdk/manager/status_popup.h"
#include "sdk/manager/transform_rotater.h"
#include "sdk/popups/confirmation_popup_v2.h"
#include "sdk/popups/orvik_pay.h"
#include "sdk/sdk_world.h"

namespace OrvikSDK {
namespace {

using StatusPopups = sdk_test::SdkWorld;

TEST_F(StatusPopups, ShowsTheSettingsContentsAndRunsTheGivenAction) {
  int pressed = 0;
  manager->ShowStatusPopup(StatusTypes::Maintenance, [&] { ++pressed; });
  auto popups = OnCanvas<StatusPopup>();
  ASSERT_EQ(popups.size(), 1u);
  // The expected contents come from the settings, so rewording a status needs no change here. The
  // lookup is dereferenced directly and relies on the Maintenance entry being present.
  const StatusData& expected =
      OrvikSDKManager::orvikSDKSettings().FindStatus(StatusTypes::Maintenance)->StatusData;
  EXPECT_EQ(popups[0]->Image->sprite, expected.statusSprite);
  EXPECT_EQ(popups[0]->TitleText->text, expected.statusTitle);
  EXPECT_EQ(popups[0]->DescriptionText->text, expected.statusDescription);
  EXPECT_EQ(popups[0]->ActionButton->Object().GetComponentInChildren<engine::Text>()->text,
            expected.statusButtonTitle);
  popups[0]->ActionButton->Press();
  EXPECT_EQ(pressed, 1);
  world.RunFrames(2);
  EXPECT_EQ(OnCanvas<StatusPopup>().size(), 1u) << "the button does not close its popup";
}

TEST_F(StatusPopups, ShowingTwiceLeavesOnePopupThatRunsTheSecondAction) {
  int first = 0, second = 0;
  manager->ShowStatusPopup(StatusTypes::NoConnection, [&] { ++first; });
  manager->ShowStatusPopup(StatusTypes::NoConnection, [&] { ++second; });
  // The replaced popup stays on the canvas until a frame ends, so the count below is right only
  // after this frame.
  world.RunFrames(1);
  auto popups = OnCanvas<StatusPopup>();
  ASSERT_EQ(popups.size(), 1u);
  // The manager must refer to the surviving popup and not to the one it replaced.
  EXPECT_EQ(&popups[0]->Object(), manager->statusPopup.Get());
  popups[0]->ActionButton->Press();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(StatusPopups, TheGameStaysStoppedWhileAnyStatusPopupIsUpAcrossReplacements) {
  EXPECT_EQ(world.Time().timeScale, 1);
  manager->ShowStatusPopup(StatusTypes::NoConnection, [] {});
  EXPECT_EQ(world.Time().timeScale, 0);
  for (StatusTypes next : {StatusTypes::UpdateGameVersion, StatusTypes::Maintenance}) {
    manager->ShowStatusPopup(next, [] {});
    // Gives the replaced popup time to be destroyed, since its removal must not restart the game
    // while its successor is up.
    world.RunFrames(3);
    EXPECT_EQ(world.Time().timeScale, 0) << "after replacing by " << static_cast<int>(next);
    // Each replacement must hand the hold over: with a leftover hold the count would be 2, and
    // time would stay stopped after the final hide.
    EXPECT_EQ(StatusPopup::PopupsHoldingTime(), 1);
  }
  manager->HideStatusPopup();
  EXPECT_EQ(world.Time().timeScale, 0) << "the popup goes at the end of the frame";
  world.RunFrames(1);
  EXPECT_EQ(world.Time().timeScale, 1);
  EXPECT_TRUE(OnCanvas<StatusPopup>().empty());
}

TEST_F(StatusPopups, AStatusWithoutContentsIsAnErrorAndShowsNothing) {
  engine::LogCapture log;
  // A valid popup goes up first, so the test can tell whether the failed request removes or
  // overwrites it.
  manager->ShowStatusPopup(StatusTypes::NoConnection, [] {});
  manager->ShowStatusPopup(StatusTypes::UpdateSDKVersion, [] {});
  world.RunFrames(1);
  EXPECT_TRUE(log.Contains("UpdateSDKVersion"));
  auto popups = OnCanvas<StatusPopup>();
  ASSERT_EQ(popups.size(), 1u) << "the shown popup stays";
  EXPECT_EQ(
      popups[0]->TitleText->text,
      OrvikSDKManager::orvikSDKSettings().FindStatus(StatusTypes::NoConnection)->StatusData.statusTitle);
}

TEST_F(StatusPopups, ShowPopupWithoutAStatusDescriptionDoesNothing) {
  // Creates the popup without going through ShowStatusPopup, so it has no contents yet and the
  // argument handling of ShowPopup can be tested alone.
  engine::SceneObject* copy = manager->CreateStatusPopup();
  ASSERT_NE(copy, nullptr);
  auto* popup = copy->GetComponent<StatusPopup>();
  popup->ShowPopup({});
  // An argument list holding one empty value must be turned away just like the empty list above,
  // before either the texts or the time scale are touched.
  popup->ShowPopup({std::any()});
  EXPECT_EQ(world.Time().timeScale, 1);
  EXPECT_EQ(popup->TitleText->text, "");
}

TEST_F(StatusPopups, TheManagerSurvivesSceneChangesWithItsCanvas) {
  manager->ShowStatusPopup(StatusTypes::NoConnection, [] {});
  world.LoadScene("Empty");
  world.RunFrames(2);
  EXPECT_EQ(OrvikSDKManager::Instance(), manager);
  EXPECT_EQ(OnCanvas<StatusPopup>().size(), 1u);
}

// The test popup is a development tool: in a player's game B does nothing; in development holding
// it keeps one test confirmation open (it used to stack one per frame until the screen was black).
TEST_F(StatusPopups, HeldKeyBKeepsOneTestConfirmationOpenOnlyInDevelopment) {
  // The pass with the tool off comes first, because both passes share one canvas and a
  // confirmation left by the other pass would be counted.
  for (const bool development : {false, true}) {
    DeveloperKeys::Enable(development);
    auto hook = engine::Input::Attach(world);
    engine::Input::QueueKeyDown("B");
    // The key goes down once and stays down for 30 frames, so opening one popup per frame would
    // leave about 30 instead of 1.
    world.RunFrames(30);
    engine::Input::QueueKeyUp("B");
    world.RunFrames(2);
    auto popups = OnCanvas<ConfirmationPopupV2>();
    // Input and the development switch are put back before the assertion, which leaves the test at
    // once on failure and would otherwise carry them into later tests.
    engine::Input::Detach(world);
    (void)hook;
    DeveloperKeys::Enable(false);
    ASSERT_EQ(popups.size(), development ? 1u : 0u) << development;
    if (development) {
      EXPECT_EQ(popups[0]->DescriptionText->text, "asdf");
      EXPECT_EQ(popups[0]->PriceText->text, "50");
    }
  }
}

TEST(TransformRotater, TurnsOneDegreePerScaledSecondAboutMinusZ) {
  engine::VirtualClock clock;
  engine::World world(clock);
  world.Scenes().Register("A", [](engine::World&) {});
  world.LoadSceneNow("A");
  engine::SceneObject& object = world.CreateObject("Emblem");
  object.AddComponent<TransformRotater>();
  // Ten seconds in steps of 0.1 turn the object by 100 times 0.1 degree. The tolerance of 0.05 is
  // half a step, so one missed or extra step fails.
  world.RunFor(10, 0.1);
  EXPECT_NEAR(object.transform.LocalEulerZ(), -10, 0.05);  // about -z: clockwise
  world.SetTimeScale(0);
  // At time scale 0 these five seconds must add nothing; a rotation on unscaled time would reach
  // -15.
  world.RunFor(5, 0.1);
  EXPECT_NEAR(object.transform.LocalEulerZ(), -10, 0.05);
}

}  // namespace
}  // namespace OrvikSDK
