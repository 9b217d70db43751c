// The match's buffs: prices that rise with each purchase, the 30-second cycles with their digit
// labels, and what Clone and Destroy do to the enemies of this screen.
#include <gtest/gtest.h>

#include "engine/physics/circle_collider_2d.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/network_templates.h"
#include "match_world.h"

namespace {

using match_test::MatchWorld;

// Reads the balance from the preferences, where a missing key counts as 0.
int Coin() {
  return engine::Prefs::GetInt("coin", 0);
}

// A match with an empty field, the buffs' buttons and their five labels each.
struct BuffsWorld {
  // One coin more than asked for is passed in, because one is gone by the time the test starts:
  // BuffsWorld(1) leaves exactly one coin to spend.
  explicit BuffsWorld(int coins) : w(MatchWorld::EmptyField(), coins + 1) {
    auto& b = Buffs();
    cloneButton = &w.world.CreateObject("BuffClone").AddComponent<engine::Button>();
    destroyButton = &w.world.CreateObject("BuffDestroy").AddComponent<engine::Button>();
    b.buffCloneGO = cloneButton;
    b.buffDestroyGO = destroyButton;
    // Addresses of the controller's label references, so that one loop can fill them. The order is
    // the reading order Digits relies on: for "00:29" index 2 holds the colon, with the minutes
    // before it and the seconds after it.
    engine::Ref<engine::Text>* clone[5] = {&b.buffCloneCooldownMinOneText, &b.buffCloneCooldownMinTwoText,
                                           &b.buffCloneCooldownBlaText, &b.buffCloneCooldownSecOneText,
                                           &b.buffCloneCooldownSecTwoText};
    engine::Ref<engine::Text>* destroy[5] = {
        &b.buffDestroyCooldownMinOneText, &b.buffDestroyCooldownMinTwoText, &b.buffDestroyCooldownBlaText,
        &b.buffDestroyCooldownSecOneText, &b.buffDestroyCooldownSecTwoText};
    for (int i = 0; i < 5; ++i) {
      cloneLabels[i] = &w.world.CreateObject("CloneDigit").AddComponent<engine::Text>();
      *clone[i] = cloneLabels[i];
      destroyLabels[i] = &w.world.CreateObject("DestroyDigit").AddComponent<engine::Text>();
      *destroy[i] = destroyLabels[i];
    }
  }
  game::BuffsControllerMultiplayer& Buffs() { return *w.match.buffs; }
  std::string Digits(engine::Text* const (&labels)[5]) {
    return labels[0]->text + labels[1]->text + labels[2]->text + labels[3]->text + labels[4]->text;
  }
  // The clone objects exist all the time and are switched on and off. A clone counts as out when
  // both its collider and its sprite are enabled, so a false result means at least one of them is
  // off.
  bool CloneOut(int i) {
    engine::SceneObject* clones[3] = {Buffs().clone01.Get(), Buffs().clone02.Get(), Buffs().clone03.Get()};
    return clones[i]->GetComponent<engine::CircleCollider2D>()->Enabled() &&
           clones[i]->GetComponent<engine::SpriteRenderer>()->Enabled();
  }
  // Advances to `seconds` after `pressedAt` (scaled time).
  void At(double seconds) { w.Seconds(pressedAt + seconds - w.world.Time().time); }
  // Spawns an enemy from the network template. The reference is valid only while the enemy lives,
  // so tests that destroy enemies count them by tag instead.
  engine::SceneObject& Enemy(engine::Vec3 at) {
    engine::SceneObject& e =
        w.world.Instantiate(*game::NetworkTemplate("NetworkObjects/Enemy1"), at, engine::Quat::Identity());
    return e;
  }

  MatchWorld w;
  engine::Button* cloneButton = nullptr;
  engine::Button* destroyButton = nullptr;
  engine::Text* cloneLabels[5] = {};
  engine::Text* destroyLabels[5] = {};
  // World time of the purchase, set by a test just before it buys. At measures from here rather
  // than from the last call, so its steps do not add up errors; the times given must increase.
  double pressedAt = 0;
};

TEST(BuffsMultiplayerTest, EachBuffCostsOneThenTwoThenThreeIndependently) {
  BuffsWorld b(20);
  std::vector<int> paid;
  for (int purchase = 0; purchase < 3; ++purchase) {
    const int before = Coin();
    b.Buffs().BuffClone();
    paid.push_back(before - Coin());
    // Outlasts the cooldown, which is over by 29.5 seconds. Without the wait the next purchase
    // would be refused and the price paid would be 0.
    b.w.Seconds(30);  // ready again
  }
  EXPECT_EQ(paid, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(b.Buffs().buffClonePrice, 4);
  // Three clone purchases have raised that price to 4, while the destroy price still stands at its
  // starting value of 1.
  EXPECT_EQ(b.Buffs().buffDestroyPrice, 1);
  const int before = Coin();
  b.Buffs().BuffDestroy();
  EXPECT_EQ(before - Coin(), 1);
}

TEST(BuffsMultiplayerTest, TheCloneCycleWarnsAtSevenEndsAtTenAndIsReadyAtTwentyNine) {
  BuffsWorld b(5);
  b.pressedAt = b.w.world.Time().time;
  b.Buffs().BuffClone();
  EXPECT_FALSE(b.cloneButton->interactable);
  // This flag is false while the clones are out and turns true again once they are gone.
  EXPECT_FALSE(b.Buffs().buffClonePlayer);
  EXPECT_TRUE(b.CloneOut(0) && b.CloneOut(1) && b.CloneOut(2));
  EXPECT_EQ(b.Digits(b.cloneLabels), "00:29");
  EXPECT_EQ(b.cloneLabels[2]->color.r, 1);
  auto* animator = b.Buffs().clone01->GetComponent<engine::Animator>();
  b.At(6.5);
  EXPECT_FALSE(animator->GetBool("LastTime"));
  // The label shows the whole seconds left of 30: after 6.5 seconds 23.5 remain, shown as 23, and
  // after 28.5 seconds 1.5 remain, shown as 01. Sampling at half seconds keeps the checks clear of
  // the moments when a value changes.
  EXPECT_EQ(b.Digits(b.cloneLabels), "00:23");
  b.At(7.5);
  EXPECT_TRUE(animator->GetBool("LastTime"));
  b.At(9.5);
  EXPECT_TRUE(b.CloneOut(1));
  b.At(10.5);
  EXPECT_FALSE(b.CloneOut(1));
  EXPECT_TRUE(b.Buffs().buffClonePlayer);
  EXPECT_FALSE(animator->GetBool("LastTime"));
  b.At(28.5);
  EXPECT_FALSE(b.Buffs().buffClone);
  EXPECT_EQ(b.Digits(b.cloneLabels), "00:01");
  b.At(29.5);
  EXPECT_TRUE(b.Buffs().buffClone);
  EXPECT_TRUE(b.cloneButton->interactable);
  EXPECT_EQ(b.Digits(b.cloneLabels), "READY");
  EXPECT_EQ(b.cloneLabels[2]->color.g, 1);
  // The cooldown is back at its full length, ready for the next purchase.
  EXPECT_FLOAT_EQ(b.Buffs().cooldownClone, 30);
}

TEST(BuffsMultiplayerTest, APoorPurchaseIsRefusedAndShowsPoorOnlyWhileCoolingDown) {
  BuffsWorld b(1);
  b.Buffs().BuffClone();  // the one coin
  EXPECT_EQ(Coin(), 0);
  // The first purchase took the balance to 0 and started the cooldown. This one is refused, and
  // the middle label shows the reason in place of its colon.
  b.Buffs().BuffClone();  // cooling down and poor
  EXPECT_EQ(b.cloneLabels[2]->text, "POOR");
  EXPECT_EQ(b.cloneLabels[2]->color.r, 1);
  EXPECT_EQ(Coin(), 0);
  b.Buffs().BuffDestroy();  // ready but poor: nothing at all
  // The refused purchase starts no cycle: the buff stays ready and its labels are never written.
  EXPECT_TRUE(b.Buffs().buffDestroy);
  EXPECT_EQ(b.destroyLabels[2]->text, "");
}

TEST(BuffsMultiplayerTest, DestroyRemovesAtMostThreeEnemiesAndStillSweepsWithNone) {
  // Enemies present and enemies expected to remain: of 5, three go and 2 stay; with 2 or 0
  // present, none are left. Each pair gets a fresh world, so prices and cooldowns start over.
  for (auto [out, left] : {std::pair{5, 2}, std::pair{2, 0}, std::pair{0, 0}}) {
    BuffsWorld b(3);
    for (int i = 0; i < out; ++i)
      b.Enemy({0, -40.0f - static_cast<float>(i) * 3, 0});
    b.w.Frames(1);
    b.pressedAt = b.w.world.Time().time;
    b.Buffs().BuffDestroy();
    // Counts the enemies taken by this press, here 3, 2 and 0, and is already set when the call
    // returns. The objects themselves are counted a frame later.
    EXPECT_EQ(b.Buffs().enemyCount, out - left);
    b.w.Frames(1);
    EXPECT_EQ(b.w.Tagged("Enemy"), left);
    // The sweep's trigger and animation start even when there was no enemy to remove, and both are
    // over by 10.5 seconds.
    EXPECT_TRUE(b.Buffs().BuffDestroyTrigger->Enabled());
    EXPECT_TRUE(b.Buffs().BuffDestroyAnimator->GetBool("DestroyIs"));
    b.At(10.5);
    EXPECT_FALSE(b.Buffs().BuffDestroyTrigger->Enabled());
    EXPECT_FALSE(b.Buffs().BuffDestroyAnimator->GetBool("DestroyIs"));
    b.At(29.5);
    EXPECT_TRUE(b.Buffs().buffDestroy);
  }
}

TEST(BuffsMultiplayerTest, AnEnemyMetWhileTheClonesAreOutIsHiddenButStays) {
  BuffsWorld b(2);
  b.Buffs().BuffClone();
  engine::SceneObject* player = b.w.Controller().LocalPlayer();
  engine::SceneObject& enemy = b.Enemy(player->transform.Position());
  b.w.Frames(1);
  // Put back on the player after the first frame, so the contact does not depend on where that
  // frame left the enemy.
  enemy.transform.SetPosition(player->transform.Position());
  b.w.Frames(2);
  EXPECT_TRUE(b.w.Controller().isPlay);
  // The enemy is made transparent and loses its collider instead of being destroyed, which is why
  // the tag count below is still 1 and the round goes on.
  EXPECT_FLOAT_EQ(enemy.GetComponent<engine::SpriteRenderer>()->color.a, 0);
  EXPECT_FALSE(enemy.GetComponent<engine::CircleCollider2D>()->Enabled());
  EXPECT_EQ(b.w.Tagged("Enemy"), 1);
  EXPECT_GE(b.w.sounds->smash1, 1);
}

TEST(BuffsMultiplayerTest, ACoinPickedUpByACloneCountsTheRoundAndLeavesTheBalance) {
  BuffsWorld b(3);
  b.Buffs().BuffClone();
  // Read after the purchase, so the price of the buff is not mistaken for an effect of the pickup.
  const int balance = Coin();
  engine::SceneObject* clone = b.Buffs().clone02.Get();
  // Spawned away from the clone and moved onto it a frame later, so the pickup happens in the
  // frames that follow the move.
  engine::SceneObject& coin = b.w.world.Instantiate(*game::NetworkTemplate(game::match_names::kCoinPath),
                                                    {0, -60, 0}, engine::Quat::Identity());
  b.w.Frames(1);
  coin.transform.SetPosition(clone->transform.Position());
  b.w.Frames(2);
  EXPECT_EQ(b.w.Tagged("Coin"), 0);
  EXPECT_EQ(Coin(), balance);
  // The round's coins are counted under their own key, apart from the balance, which is why this
  // rises to 1 while Coin() stays the same.
  EXPECT_EQ(engine::Prefs::GetInt("TextCoinLastRound", 0), 1);
}

}  // namespace
