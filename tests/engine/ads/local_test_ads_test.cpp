// The local test ad network: the key and unit it accepts, loads with their fill rate and latency,
// and a shown ad's events, with the reward only for an ad watched to its end.
#include "engine/ads/local_test_ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/test_ad_overlay.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace {

using engine::ads::AdInfo;
using engine::ads::LocalTestAdNetwork;
using engine::ads::LocalTestAdOptions;

// One valid sample of each shape: a key has 86 characters, an ad unit 16 hexadecimal digits.
const std::string kKey(86, 'k');
const std::string kUnit = "0123456789abcdef";

// A world with an ad network whose callbacks all append to one list, so a test can check the order
// of events as well as their presence. The listeners capture this, so an AdsWorld must stay where
// it was built.
struct AdsWorld {
  explicit AdsWorld(LocalTestAdOptions options = {}) : ads(world, options) {
    world.Scenes().Register("Test", [](engine::World&) {});
    world.LoadSceneNow("Test");
    // Makes one listener per event name. Each stores text such as "loaded:" plus the unit id,
    // while "initialized" is stored bare because it carries no AdInfo.
    auto record = [this](const char* name) {
      return [this, name](const AdInfo& info) { events.push_back(std::string(name) + ":" + info.adUnitId); };
    };
    ads.OnRewardedLoaded.AddListener(record("loaded"));
    ads.OnRewardedLoadFailed.AddListener(record("load failed"));
    ads.OnRewardedDisplayed.AddListener(record("displayed"));
    ads.OnRewardedDisplayFailed.AddListener(record("display failed"));
    ads.OnRewardedClicked.AddListener(record("clicked"));
    ads.OnRewardedHidden.AddListener(record("hidden"));
    ads.OnRewardedReceivedReward.AddListener(record("reward"));
    ads.OnRewardedRevenuePaid.AddListener(record("revenue"));
    ads.OnInitialized.AddListener([this] { events.push_back("initialized"); });
  }
  // The key has to be set before Initialize, and 0.2 virtual seconds let the initialisation
  // finish. This leaves "initialized" in events, so a test that compares the whole list clears it
  // first.
  void Ready() {
    ads.SetSdkKey(kKey);
    ads.Initialize();
    world.RunFor(0.2);
  }
  engine::VirtualClock clock;
  engine::World world{clock};
  LocalTestAdNetwork ads;
  std::vector<std::string> events;
};

TEST(LocalTestAdsTest, AcceptsOnlyKeysAndUnitsShapedLikeTheNetworksOwn) {
  struct Case {
    std::string text;
    bool key, unit;
  };
  // Each refusal breaks one rule: 85 characters is one short, 85 plus "-" has the right length but
  // a character that is not allowed, "g" is no hexadecimal digit, and 15 digits is one short.
  // Upper-case digits are accepted in a unit.
  const std::vector<Case> cases = {
      {kKey, true, false},
      {std::string(85, 'a'), false, false},
      {std::string(85, 'a') + "-", false, false},
      {kUnit, false, true},
      {"0123456789ABCDEF", false, true},
      {"0123456789abcdeg", false, false},
      {"0123456789abcde", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::ads::IsValidSdkKey(c.text), c.key) << c.text;
    EXPECT_EQ(engine::ads::IsValidAdUnit(c.text), c.unit) << c.text;
  }
}

// A load after a refused key is answered with a failure instead of staying pending, and no
// "initialized" event is sent.
TEST(LocalTestAdsTest, ARefusedKeyNeverInitialisesAndLoadsFail) {
  AdsWorld w;
  w.ads.SetSdkKey("short");
  w.ads.Initialize();
  w.ads.LoadRewardedAd(kUnit);
  w.world.RunFor(2);
  EXPECT_FALSE(w.ads.IsInitialized());
  EXPECT_EQ(w.events, (std::vector<std::string>{"load failed:" + kUnit}));
}

TEST(LocalTestAdsTest, ALoadAnswersAfterItsLatencyAndAnAskDuringInitialisationWaitsForIt) {
  LocalTestAdOptions options;
  options.loadSeconds = 1;
  AdsWorld w(options);
  w.ads.SetSdkKey(kKey);
  w.ads.Initialize();
  w.ads.LoadRewardedAd(kUnit);
  // The checks at 0.9 and 1.2 seconds stand on either side of the 1 second latency, with room for
  // the initialisation that comes first.
  w.world.RunFor(0.9);
  EXPECT_EQ(w.events, (std::vector<std::string>{"initialized"}));
  EXPECT_FALSE(w.ads.IsRewardedAdReady(kUnit));
  w.world.RunFor(0.3);
  EXPECT_EQ(w.events, (std::vector<std::string>{"initialized", "loaded:" + kUnit}));
  EXPECT_TRUE(w.ads.IsRewardedAdReady(kUnit));
  // Readiness is kept per unit: a well-formed unit that was not asked for has no ad.
  EXPECT_FALSE(w.ads.IsRewardedAdReady("fedcba9876543210"));
}

TEST(LocalTestAdsTest, FillRateDecidesTheShareOfLoadsThatGetAnAd) {
  // The fixed seed makes the draws repeatable. At a rate of 0.5 the tolerance of 0.1 allows about
  // 80 to 120 fills out of 200.
  engine::Random::InitState(11);
  for (double rate : {0.0, 0.5, 1.0}) {
    LocalTestAdOptions options;
    options.fillRate = rate;
    options.loadSeconds = 0;
    AdsWorld w(options);
    w.Ready();
    int filled = 0;
    for (int i = 0; i < 200; ++i) {
      // Clearing first makes the size check mean exactly one answer per load, even when an earlier
      // ad for the unit was never shown. A latency of 0 still needs one frame to answer.
      w.events.clear();
      w.ads.LoadRewardedAd(kUnit);
      w.world.RunFrames(1);
      ASSERT_EQ(w.events.size(), 1u);
      filled += w.events[0] == "loaded:" + kUnit ? 1 : 0;
    }
    EXPECT_NEAR(filled / 200.0, rate, 0.1) << rate;
  }
}

TEST(LocalTestAdsTest, AnAdWatchedToItsEndRewardsAndClosingHidesIt) {
  LocalTestAdOptions options;
  options.adSeconds = 3;
  options.loadSeconds = 0;
  AdsWorld w(options);
  w.Ready();
  w.ads.LoadRewardedAd(kUnit);
  w.world.RunFrames(1);
  w.events.clear();
  w.ads.ShowRewardedAd(kUnit);
  // Both events arrive inside ShowRewardedAd, before another frame runs.
  EXPECT_EQ(w.events, (std::vector<std::string>{"displayed:" + kUnit, "revenue:" + kUnit}));
  ASSERT_NE(w.world.Find("TestAdOverlay"), nullptr);
  EXPECT_FALSE(w.ads.IsRewardedAdReady(kUnit));  // the shown ad is used up
  w.ads.Overlay()->onClicked();
  // The ad lasts 3 seconds: at 2.9 the click is still the newest event, and at 3.1 the reward has
  // come without the ad being closed.
  w.world.RunFor(2.9);
  EXPECT_EQ(w.events.back(), "clicked:" + kUnit);
  w.world.RunFor(0.2);
  EXPECT_EQ(w.events.back(), "reward:" + kUnit);
  w.ads.Overlay()->Close();
  // The hidden event and the overlay's removal are checked one frame after Close.
  w.world.RunFrames(1);
  EXPECT_EQ(w.events.back(), "hidden:" + kUnit);
  EXPECT_EQ(w.world.Find("TestAdOverlay"), nullptr);
  EXPECT_FALSE(w.ads.Showing());
}

TEST(LocalTestAdsTest, ClosingBeforeTheEndGivesNoRewardAndShowingWithoutAnAdFails) {
  LocalTestAdOptions options;
  options.loadSeconds = 0;
  AdsWorld w(options);
  w.Ready();
  // Nothing has been loaded yet, so the show reports a failure instead of being ignored.
  w.ads.ShowRewardedAd(kUnit);
  EXPECT_EQ(w.events.back(), "display failed:" + kUnit);
  w.ads.LoadRewardedAd(kUnit);
  w.world.RunFrames(1);
  w.ads.ShowRewardedAd(kUnit);
  w.world.RunFor(1);
  w.ads.Overlay()->Close();
  // The long run after an early close gives a late reward time to appear; the loop then searches
  // the whole list, not just its end.
  w.world.RunFor(10);
  EXPECT_EQ(w.events.back(), "hidden:" + kUnit);
  for (const std::string& e : w.events)
    EXPECT_NE(e, "reward:" + kUnit);
}

}  // namespace
