// Rewarded ads through AdsManager and Rewarded on the local test network: the load back-off on
// scaled time, the reward action, and a build without an ad account.
#include "game/round/rewarded.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/local_test_ads.h"
#include "engine/ads/test_ad_overlay.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/scene/animator.h"
#include "game/round/ads_controller.h"
#include "game/round/ads_manager.h"

namespace {

using engine::ads::AdNetwork;
using engine::ads::AdSettings;
using engine::ads::LocalTestAdNetwork;
using engine::ads::LocalTestAdOptions;

const std::string kUnit = "0123456789abcdef";

// Zero load and init times let a load's outcome arrive within a few frames, and the fill rate
// decides it: the tests pass 0 to make loads fail and 1 to make them succeed. An ad lasts one
// second, so a test must run longer than that to earn the reward.
LocalTestAdOptions Instant(double fillRate) {
  LocalTestAdOptions options;
  options.fillRate = fillRate;
  options.loadSeconds = 0;
  options.initSeconds = 0;
  options.adSeconds = 1;
  return options;
}

// One world with its own ad network and the game's AdsManager, recording when loads fail or
// succeed. The constructor already runs the first load, so a test starts with one entry in
// failedAt or loadedAt, provided both the key and the unit are set.
struct AdsGame {
  explicit AdsGame(LocalTestAdOptions options, std::string key = std::string(86, 'k'),
                   std::string unit = kUnit)
      : network(world, options) {
    // The network and the settings are process-wide and have to be in place before
    // AdsManager::Instance() below, which starts the game's ad setup in this world.
    AdNetwork::Use(&network);
    AdSettings::Current() = {std::move(key), std::move(unit)};
    world.Scenes().Register("Test", [](engine::World&) {});
    world.LoadSceneNow("Test");
    // Listening starts before the manager exists, so the outcome of its very first load is
    // recorded too.
    network.OnRewardedLoadFailed.AddListener(
        [this](const engine::ads::AdInfo&) { failedAt.push_back(world.Time().time); });
    network.OnRewardedLoaded.AddListener(
        [this](const engine::ads::AdInfo&) { loadedAt.push_back(world.Time().time); });
    manager = AdsManager::Instance();
    world.RunFrames(2);
  }
  // Puts the process-wide state back for the next test. The body runs before the members are
  // destroyed, so the pointer to the network is dropped while the network is still alive.
  ~AdsGame() {
    engine::Time::SetTimeScale(1);
    AdNetwork::Use(nullptr);
    AdSettings::Current() = {};
  }
  Rewarded& Loader() { return *manager->RewardedController; }

  // The declaration order matters: the world is built on the clock and the network on the world,
  // and they are destroyed in reverse.
  engine::VirtualClock clock;
  engine::World world{clock};
  LocalTestAdNetwork network;
  AdsManager* manager = nullptr;
  std::vector<double> failedAt, loadedAt;
};

TEST(RewardedTest, FailedLoadsRetryAfterTwoToTheFailuresUpToSixtyFourSeconds) {
  EXPECT_EQ(Rewarded::RetryDelay(1), 2);
  AdsGame game(Instant(0));
  // The seven waits add up to 190 s. With the failure from the constructor that makes eight
  // failures, and the extra second is too short for the ninth, which is another 64 s away.
  game.world.RunFor(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
  ASSERT_GE(game.failedAt.size(), 8u);
  const std::vector<double> expected = {2, 4, 8, 16, 32, 64, 64};
  // Gap i lies between failures i and i + 1. The tolerance leaves room for a retry that lands on
  // the first frame after it is due.
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(game.failedAt[i + 1] - game.failedAt[i], expected[i], 0.05) << "after failure " << i + 1;
  EXPECT_EQ(game.Loader().retryAttempt, 8);
}

TEST(RewardedTest, ALoadAfterFailuresResetsTheBackOffToTwoSeconds) {
  AdsGame game(Instant(0));
  game.world.RunFor(2 + 4 + 0.5);  // three failures: the next try waits 8 s
  ASSERT_EQ(game.failedAt.size(), 3u);
  // The third failure came at about 6 s, so the next try is due at about 14 s. The clock stands
  // near 6.5 s, and the 8 s below carry it just past that try, which now finds an ad.
  game.network.Options().fillRate = 1;
  game.world.RunFor(8);
  ASSERT_EQ(game.loadedAt.size(), 1u);
  EXPECT_EQ(game.Loader().retryAttempt, 0);
  // Shown and closed: the next load fails and waits 2 s again.
  game.network.Options().fillRate = 0;
  // The fill rate has to drop before the ad closes, because closing it asks for the next load at
  // once. The ad is closed early here; the back-off does not depend on a reward.
  game.manager->ShowRewarded([] {});
  game.network.Overlay()->Close();
  game.world.RunFrames(2);
  ASSERT_EQ(game.failedAt.size(), 4u);
  // Just over 2 s is enough only if the count was reset: a fourth failure in a row would have
  // meant a wait of 16 s.
  game.world.RunFor(2.05);
  EXPECT_EQ(game.failedAt.size(), 5u);
}

TEST(RewardedTest, TheBackOffStandsStillWhileTheGameIsFrozen) {
  AdsGame game(Instant(0));
  ASSERT_EQ(game.failedAt.size(), 1u);
  // At scale 0 the 2 s wait makes no progress, although 30 s of frames go by. Once the scale is
  // back at 1, the wait still has to run out before the second failure.
  engine::Time::SetTimeScale(0);
  game.world.RunFor(30);
  EXPECT_EQ(game.failedAt.size(), 1u);
  engine::Time::SetTimeScale(1);
  game.world.RunFor(2.05);
  EXPECT_EQ(game.failedAt.size(), 2u);
}

TEST(RewardedTest, OnlyTheActionStoredLastRunsAndOnlyOnce) {
  AdsGame game(Instant(1));
  ASSERT_TRUE(game.manager->isLoaded);
  std::vector<std::string> ran;
  // The first call shows the ad; the second finds it showing and only replaces the action.
  game.manager->ShowRewarded([&ran] { ran.push_back("first"); });
  game.manager->ShowRewarded([&ran] { ran.push_back("second"); });
  // Longer than the one-second ad, so the reward is earned while the overlay is still open.
  // Closing it afterwards must not run the action a second time.
  game.world.RunFor(1.2);
  EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
  EXPECT_FALSE(game.Loader().rewardCallback);
  game.network.Overlay()->Close();
  game.world.RunFrames(2);
  EXPECT_EQ(ran.size(), 1u);
  EXPECT_EQ(game.loadedAt.size(), 2u);  // the hidden ad was replaced at once
}

TEST(RewardedTest, NoReadyAdKeepsTheActionAndShowsNothing) {
  AdsGame game(Instant(0));
  bool ran = false;
  game.manager->ShowRewarded([&ran] { ran = true; });
  game.world.RunFor(1);
  EXPECT_EQ(game.world.Find("TestAdOverlay"), nullptr);
  // The action is stored even though there was no ad to show, and it stays stored because only an
  // earned reward clears it.
  EXPECT_TRUE(game.Loader().rewardCallback);
  EXPECT_FALSE(ran);
}

// Each case leaves out one of the two settings. The network would fill any load at once, so the
// missing ad can only come from the missing setting, and LoadsAsked() at 0 shows that the game
// never even asked.
TEST(RewardedTest, WithoutTheKeyOrTheUnitTheGameSaysSoAndShowsNoAds) {
  struct Case {
    std::string key, unit, message;
  };
  const std::vector<Case> cases = {
      {"", kUnit, "no ad SDK key (\"AdSdkKey\")"},
      {std::string(86, 'k'), "", "no rewarded ad unit (\"RewardedAdUnit\")"},
  };
  for (const Case& c : cases) {
    // The capture has to exist before the game, since the message can be logged while AdsGame is
    // being constructed.
    engine::LogCapture log;
    AdsGame game(Instant(1), c.key, c.unit);
    game.world.RunFor(1);
    // Routine off the stores: said at info level, never as a warning or an error.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.message)) << c.message;
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "ads:")) << log.Joined();
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "ads:")) << log.Joined();
    bool ran = false;
    game.manager->ShowRewarded([&ran] { ran = true; });
    game.world.RunFor(2);
    EXPECT_FALSE(ran);
    EXPECT_EQ(game.world.Find("TestAdOverlay"), nullptr);
    EXPECT_EQ(game.network.LoadsAsked(), 0);
  }
}

TEST(ADsControllerTest, PicksOneOfItsClipsAtRandom) {
  engine::VirtualClock clock;
  engine::World world(clock);
  world.Scenes().Register("Test", [](engine::World&) {});
  world.LoadSceneNow("Test");
  engine::SceneObject& panel = world.CreateObject("ADPanel");
  // Hidden first, so that the check at the end shows ADsWatching() opened it.
  panel.SetActive(false);
  auto& ads = world.CreateObject("ADsController").AddComponent<ADsController>();
  ads.ADPanel = &panel;
  ads.ADclips = {"a", "b", "c"};
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 300; ++i) {
    ads.ADsWatching();
    // These stop the test before an index outside the three counters is used.
    ASSERT_GE(ads.randomNumber, 0);
    ASSERT_LT(ads.randomNumber, 3);
    ++seen[static_cast<size_t>(ads.randomNumber)];
  }
  // 300 draws over three clips average 100 each; asking for more than 50 leaves wide room for
  // chance but catches a clip that is hardly ever picked.
  EXPECT_TRUE(panel.ActiveSelf());
  for (int count : seen)
    EXPECT_GT(count, 50);
}

}  // namespace
