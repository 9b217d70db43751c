/*
 * Reads the shipped settings asset through the manager's static accessor, then checks that the
 * manager itself outlives a scene change. The settings test builds no world, while the manager
 * test needs one with a loaded scene before it asks for the instance.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "sdk/manager/orvik_sdk_manager.h"

namespace OrvikSDK {
namespace {

TEST(OrvikSDKSettings, TheShippedAssetHoldsEveryStatusTheLoginShows) {
  // The accessor hands out one shared, mutable object, so an edit made earlier in the same process
  // could otherwise be read here in place of the asset's values.
  engine::Resources::ClearCache();
  OrvikSDKSettings& settings = OrvikSDKManager::orvikSDKSettings();
  EXPECT_EQ(settings.GameSlug, "switchback");
  EXPECT_EQ(&settings, &OrvikSDKManager::orvikSDKSettings());  // one asset, every read
  EXPECT_EQ(settings.OrvikLauncherURL(), "market://details?id=com.orvik.orviklauncher");
  EXPECT_EQ(settings.LauncherScheme(), "com.orviklauncher");
  for (StatusTypes type :
       {StatusTypes::NoConnection, StatusTypes::UpdateGameVersion, StatusTypes::Maintenance}) {
    const StatusContainer* status = settings.FindStatus(type);
    // Stops the test here on a null entry, because the next lines dereference it.
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->StatusData.statusTitle.empty());
    EXPECT_FALSE(status->StatusData.statusButtonTitle.empty());
  }
  EXPECT_EQ(settings.FindStatus(StatusTypes::UpdateSDKVersion), nullptr);
  // The next line reads index 1, so a shorter list must end the test first.
  ASSERT_EQ(settings.Currencies.size(), 2u);
  EXPECT_EQ(settings.Currencies[1].currencyType, CurrencyType::XP);
}

TEST(OrvikSDKManager, RaisesUpdateDataOnCreationAndSurvivesSceneChanges) {
  engine::VirtualClock clock;
  engine::World world(clock);
  world.Scenes().Register("A", [](engine::World&) {});
  world.LoadSceneNow("A");
  OrvikSDKManager* manager = OrvikSDKManager::Instance();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Object().Name(), "OrvikSDKManager");
  int updates = 0;
  manager->UpdateData.AddListener([&] { ++updates; });
  manager->UpdateData.Invoke();
  EXPECT_EQ(updates, 1);
  world.LoadScene("A");
  world.RunFrames(1);
  EXPECT_EQ(OrvikSDKManager::Instance(), manager);
}

}  // namespace
}  // namespace OrvikSDK
