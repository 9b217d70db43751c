/*
 * Checks how pickups and enemy copies leave and re-enter the pool, how collecting changes the
 * stored counters, and when the backdrop scrolls. Each test builds a RoundWorld from Quiet, calls
 * Start before it touches the round's objects, and then steps time by frames or seconds. Objects
 * come out of the pool through Instantiate and go back by turning inactive, so a pointer stays
 * usable after the return and ActiveSelf tells whether the object is out.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/raw_image.h"
#include "game/data/pref_keys.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/pickups.h"
#include "game/round/pooling_system.h"
#include "round_world.h"

namespace {

using round_test::RoundWorld;

// Puts the start of generation so far down that nothing spawns by itself, leaving the field to the
// objects a test places. distanceRemove is how far above the character an object may get before it
// is taken back; 0 allows no distance at all.
game::RoundSettings Quiet(float distanceRemove) {
  game::RoundSettings s;
  s.countIn = false;
  s.background = false;
  s.tuning.generationStartPosition = -100000;
  s.looks.distanceRemove = distanceRemove;
  return s;
}

TEST(PickupsTest, PassedObjectsGoBackInTheFirstFrameTheyAreAboveTheCharacter) {
  RoundWorld w(Quiet(0));
  w.Start();
  w.Frames(1);
  const float y = w.round.player->transform.Position().y;
  // Beside the character's path, a little below it: the character passes it within a few frames.
  engine::SceneObject* coin =
      w.round.pool->Instantiate("Coin", {-2.5f, y - 0.05f, 0}, engine::Quat::Identity());
  ASSERT_NE(coin, nullptr);
  int frames = 0;
  // The limit of 30 frames turns a coin that is never taken back into a failed check instead of an
  // endless loop.
  while (coin->ActiveSelf() && frames < 30) {
    w.Frames(1);
    ++frames;
    // Out only while it is not above the character (the check sees the frame's final positions).
    if (coin->ActiveSelf()) {
      EXPECT_LE(coin->transform.Position().y, w.round.player->transform.Position().y);
    }
  }
  EXPECT_FALSE(coin->ActiveSelf());
  EXPECT_GT(coin->transform.Position().y, w.round.player->transform.Position().y);
  // More than one frame means the coin was still out after the first, so the check inside the loop
  // ran at least once.
  EXPECT_GT(frames, 1);
}

TEST(PickupsTest, AnEnemyCopyPicksItsOwnXOnlyOnItsFirstUse) {
  RoundWorld w(Quiet(4));
  w.Start();
  w.Frames(1);
  const float y = w.round.player->transform.Position().y - 6;
  engine::SceneObject* enemy = w.round.pool->Instantiate("Enemy1", {0, y, 0}, engine::Quat::Identity());
  // The copy is placed at x 0 and has its own x only once a frame has run. Its y must stay as
  // given.
  w.Frames(1);
  const float firstX = enemy->transform.Position().x;
  EXPECT_NE(firstX, 0.0f);
  // The limit works out to 2.8125 on either side of the centre.
  EXPECT_LE(std::abs(firstX), 5.0f * 540 / 960);
  EXPECT_EQ(enemy->transform.Position().y, y);
  // Back to the pool and out again (it is the only idle Enemy1 once the others are out).
  w.round.pool->Destroy("Enemy1", *enemy);
  std::vector<engine::SceneObject*> others;
  while (w.round.pool->IdleCount("Enemy1") > 1)
    others.push_back(w.round.pool->Instantiate("Enemy1", {0, y - 20, 0}, engine::Quat::Identity()));
  engine::SceneObject* again = nullptr;
  // Only the copy that has already picked its x can show that it does not pick again, so copies
  // are drawn until that same pointer comes back, whatever order the pool hands them out in.
  while (!again || again != enemy) {
    if (again) others.push_back(again);
    again = w.round.pool->Instantiate("Enemy1", {1.25f, y, 0}, engine::Quat::Identity());
  }
  // Gives the copy the same frame in which it picked its x the first time; now the 1.25 it was
  // placed at must survive.
  w.Frames(1);
  EXPECT_EQ(enemy->transform.Position().x, 1.25f);
}

TEST(PickupsTest, ACollectedCoinLeavesOneEffectThatRemovesItself) {
  RoundWorld w(Quiet(4));
  w.Start();
  w.Frames(1);
  engine::SceneObject* coin = w.round.pool->Instantiate("Coin", {1, -50, 0}, engine::Quat::Identity());
  // Takes the coin off the field and leaves the effect where the coin was, as an object of its own
  // that is found by name.
  coin->GetComponent<game::CoinController>()->NonCollect();
  EXPECT_FALSE(coin->ActiveSelf());
  engine::SceneObject* effect = w.world.Find("CoinCollect (copy)");
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->transform.Position(), (engine::Vec3{1, -50, 0}));
  w.Seconds(0.3);
  EXPECT_NE(w.world.Find("CoinCollect (copy)"), nullptr);
  // Half a second in total: the effect is still there at 0.3 and gone by 0.5.
  w.Seconds(0.2);
  EXPECT_EQ(w.world.Find("CoinCollect (copy)"), nullptr);
}

TEST(PickupsTest, LocalCoinAndTokenCounters) {
  RoundWorld w(Quiet(4));
  w.Start();
  w.Frames(1);
  engine::SceneObject* coin = w.round.pool->Instantiate("Coin", {1, -50, 0}, engine::Quat::Identity());
  engine::SceneObject* token = w.round.pool->Instantiate("preOVK", {1, -52, 0}, engine::Quat::Identity());
  engine::Prefs::SetInt(PrefKeys::Coin, 10);
  coin->GetComponent<game::CoinController>()->IncreaseCoindBy(3);
  EXPECT_EQ(engine::Prefs::GetInt(PrefKeys::Coin), 13);
  // With the key missing the count starts from 0, so taking 0.5 gives -0.5: the counter is not
  // held at zero.
  engine::Prefs::DeleteKey(PrefKeys::PreOVK);
  token->GetComponent<game::preOVKController>()->DecreasepreOVKdBy(0.5f);
  EXPECT_EQ(engine::Prefs::GetFloat(PrefKeys::PreOVK), -0.5f);
}

TEST(PickupsTest, TheBackdropScrollsOnlyWhileInPlay) {
  RoundWorld w(Quiet(4));
  w.Start();
  engine::SceneObject& backdrop = w.world.CreateObject("Backdrop");
  auto& image = backdrop.AddComponent<engine::RawImage>();
  auto& scroller = backdrop.AddComponent<game::Scroller>();
  scroller.image = &image;
  scroller.x = 0.5f;
  scroller.valuey_ = 5;
  scroller.bolum = 10;
  w.Seconds(1);
  // In one second x moves by its speed of 0.5, and y by -0.5, which matches valuey_ over bolum, 5
  // / 10. Only the offset moves; the width stays 1.
  EXPECT_NEAR(image.uvRect.x, 0.5f, 0.02f);
  EXPECT_NEAR(image.uvRect.y, -0.5f, 0.02f);
  EXPECT_EQ(image.uvRect.w, 1.0f);
  w.round.controller->isPlay = false;
  // A copy, not a reference, so the comparison after another second shows that the image did not
  // move at all.
  const engine::UiRect stopped = image.uvRect;
  w.Seconds(1);
  EXPECT_EQ(image.uvRect, stopped);
}

}  // namespace
