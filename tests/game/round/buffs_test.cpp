/*
 * Checks the Clone and Destroy buffs of a running round: what a press does at once, what follows
 * while the effect lasts about ten seconds, and how the cooldown ends shortly before a minute.
 * Each test builds a BuffWorld, which starts a round, wires HUD controls into the buffs controller
 * and stocks boosters, and then presses by calling the controller directly. The timeline tests
 * store the press time in pressedAt, and At moves the world on to a moment counted from it. Most
 * moments lie half a second either side of an expected switch, so frame rounding does not decide
 * the result.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "round_world.h"

namespace {

using game::round_data::Booster;
using round_test::RoundWorld;

// A running round with an idle spawner, the buffs' HUD controls and some boosters.
struct BuffWorld {
  // The round starts first because the buffs controller is read from it only afterwards. Controls
  // and booster stock are both in place before the single frame runs. A zero amount skips the
  // update and leaves that stock as the started round has it.
  BuffWorld(int clones, int destroys)
      : w(game::RoundSettings{}, [](game::RoundSettings& s) {
          s.countIn = false;
          s.background = false;
          s.tuning.generationStartPosition = -100000;
        }) {
    game::BuffsController* buffs = nullptr;
    w.Start();
    buffs = w.round.buffs;
    Hud(cloneButton, cloneBack, cloneCount, "Clone");
    Hud(destroyButton, destroyBack, destroyCount, "Destroy");
    buffs->buffCloneGO = cloneButton;
    buffs->BuffCloneBack = cloneBack;
    buffs->BuffCloneSkillCounterText = cloneCount;
    buffs->buffDestroyGO = destroyButton;
    buffs->BuffDestroyBack = destroyBack;
    buffs->BuffDestroySkillCounterText = destroyCount;
    if (clones) game::round_data::UpdateBooster(Booster::Clone, clones);
    if (destroys) game::round_data::UpdateBooster(Booster::Destroy, destroys);
    w.Frames(1);
  }
  // Fills the caller's pointers through the references. Image and button share one object, while
  // the counter sits on a child of it. The image is Filled because the tests read the cooldown
  // from its fillAmount.
  void Hud(engine::Button*& button, engine::Image*& back, engine::Text*& count, const std::string& name) {
    engine::SceneObject& object = w.world.CreateObject("Buff" + name);
    back = &object.AddComponent<engine::Image>();
    back->type = engine::Image::Type::Filled;
    button = &object.AddComponent<engine::Button>();
    count = &w.world.CreateObject("Count", &object.transform).AddComponent<engine::Text>();
  }
  game::BuffsController& Buffs() { return *w.round.buffs; }
  // Needs both the collider and the sprite on, so a false result may mean that just one of them is
  // off.
  bool CloneOut(int i) {
    return w.round.clones[i]->Object().GetComponent<engine::Collider2D>()->Enabled() &&
           w.round.clones[i]->Object().GetComponent<engine::SpriteRenderer>()->Enabled();
  }
  // Advances to `seconds` after the press (the press happened at `pressedAt`).
  void At(double seconds) { w.Seconds(pressedAt + seconds - w.world.Time().time); }
  int EnemiesOut() {
    std::vector<engine::SceneObject*> out;
    w.world.FindAllWithTag("Enemy", out);
    return static_cast<int>(out.size());
  }

  RoundWorld w;
  engine::Button *cloneButton = nullptr, *destroyButton = nullptr;
  engine::Image *cloneBack = nullptr, *destroyBack = nullptr;
  engine::Text *cloneCount = nullptr, *destroyCount = nullptr;
  // Set this just before a press. With a press at 2 s, At(6.5) runs up to 8.5 s and a following
  // At(7.5) runs only the one second that is left, so calls must go forward in time.
  double pressedAt = 0;
};

TEST(BuffsTest, CloneTimelineWithASingleBooster) {
  BuffWorld b(1, 0);
  EXPECT_EQ(b.cloneCount->text, "1");
  EXPECT_FALSE(b.CloneOut(0));
  // No Destroy boosters: that button starts dimmed and disabled.
  EXPECT_FALSE(b.destroyButton->interactable);
  EXPECT_NEAR(b.destroyBack->color.a, 120.0f / 255.0f, 1e-6f);
  // The counter is dimmed like the rest: white at alpha 120, not grey.
  const engine::Color dimmed{1, 1, 1, 120.0f / 255.0f};
  EXPECT_EQ(b.destroyCount->color, dimmed);
  EXPECT_EQ(b.destroyBack->color, dimmed);

  b.pressedAt = b.w.world.Time().time;
  b.Buffs().BuffClone();
  EXPECT_EQ(b.cloneCount->text, "0");
  EXPECT_FALSE(b.cloneButton->interactable);
  EXPECT_FALSE(b.Buffs().buffClonePlayer);
  EXPECT_EQ(b.Buffs().currentCooldownClone, "0059");
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(b.CloneOut(i));
  EXPECT_EQ(game::round_data::BoosterAmount(Booster::Clone), 0);

  auto lastTime = [&] {
    return b.w.round.clones[0]->Object().GetComponent<engine::Animator>()->GetBool("LastTime");
  };
  // LastTime must rise between 6.5 and 7.5 s and be cleared again once the clones are gone,
  // between 9.5 and 10.5 s.
  b.At(6.5);
  EXPECT_FALSE(lastTime());
  b.At(7.5);
  EXPECT_TRUE(lastTime());
  b.At(9.5);
  EXPECT_FALSE(b.Buffs().buffClonePlayer);
  EXPECT_TRUE(b.CloneOut(2));
  b.At(10.5);
  EXPECT_TRUE(b.Buffs().buffClonePlayer);
  EXPECT_FALSE(b.CloneOut(2));
  EXPECT_FALSE(lastTime());
  b.At(30.5);
  // One step is taken on the press and one on each full second, so 30.5 s has seen 31 of 60 steps
  // and the fill is about 0.483. The same count makes the button ready at 59 s, between the next
  // two moments.
  EXPECT_NEAR(b.cloneBack->fillAmount, 1 - 31 / 60.0f, 1e-4f);
  b.At(58.5);
  EXPECT_FALSE(b.cloneButton->interactable);
  EXPECT_FALSE(b.Buffs().buffClone);
  b.At(59.5);
  EXPECT_TRUE(b.cloneButton->interactable);
  EXPECT_TRUE(b.Buffs().buffClone);
  EXPECT_EQ(b.cloneBack->fillAmount, 1.0f);
  EXPECT_EQ(b.cloneBack->color, engine::Color::White());

  // Ready again, but nothing left: the press only dims the button.
  b.Buffs().BuffClone();
  EXPECT_FALSE(b.cloneButton->interactable);
  EXPECT_NEAR(b.cloneBack->color.a, 120.0f / 255.0f, 1e-6f);
  // No cooldown starts without a booster to spend, so the buff stays marked ready.
  EXPECT_TRUE(b.Buffs().buffClone);
  EXPECT_FALSE(b.CloneOut(0));
}

TEST(BuffsTest, DestroyRemovesAtMostThreeAndSweepsForTenSeconds) {
  struct Case {
    int out, left;
  };
  // Five enemies lose three and keep two; two enemies are fewer than the limit, so none is left.
  for (const Case c : {Case{5, 2}, Case{2, 0}}) {
    SCOPED_TRACE(c.out);
    BuffWorld b(0, 2);
    for (int i = 0; i < c.out; ++i)
      b.w.round.pool->Instantiate(i % 2 ? "Enemy1" : "Enemy2", {0, -500.0f - 3 * i, 0},
                                  engine::Quat::Identity());
    ASSERT_EQ(b.EnemiesOut(), c.out);
    b.pressedAt = b.w.world.Time().time;
    b.Buffs().BuffDestroy();
    // No frame has run since the press, so this drop comes from the call itself and not from the
    // sweep.
    EXPECT_EQ(b.EnemiesOut(), c.left);
    EXPECT_EQ(b.Buffs().enemyCount, c.out - c.left);
    EXPECT_EQ(b.destroyCount->text, "1");
    auto* trigger = b.w.round.destroyTrigger->GetComponent<engine::Collider2D>();
    auto* animator = b.w.round.destroyTrigger->GetComponent<engine::Animator>();
    EXPECT_TRUE(trigger->Enabled());
    EXPECT_TRUE(animator->GetBool("DestroyIs"));
    b.At(7.5);
    EXPECT_TRUE(animator->GetBool("LastTime"));
    b.At(9.5);
    EXPECT_TRUE(trigger->Enabled());
    b.At(10.5);
    EXPECT_FALSE(trigger->Enabled());
    EXPECT_FALSE(animator->GetBool("DestroyIs"));
    // The sweep is over, but the buff stays unavailable until its cooldown ends.
    EXPECT_FALSE(b.Buffs().buffDestroy);
    b.At(59.5);
    EXPECT_TRUE(b.Buffs().buffDestroy);
    EXPECT_TRUE(b.destroyButton->interactable);
  }
}

TEST(BuffsTest, TheSweepRemovesEveryEnemyItMeets) {
  BuffWorld b(0, 1);
  // Pressed on an empty field, so the immediate removal has nothing to take and the enemies added
  // below are left to the sweep.
  b.Buffs().BuffDestroy();
  const engine::Vec3 p = b.w.round.player->transform.Position();
  // Across the field below the character, where the sweep passes.
  for (float x : {-2.5f, 0.0f, 2.5f})
    b.w.round.pool->Instantiate("Enemy1", {x, p.y - 3, 0}, engine::Quat::Identity());
  b.w.Frames(1);  // first frames of the copies pick their own x; put them back across the field
  std::vector<engine::SceneObject*> out;
  b.w.world.FindAllWithTag("Enemy", out);
  float x = -2.5f;
  for (engine::SceneObject* e : out) {
    e->transform.SetPosition({x, p.y - 3, 0});
    x += 2.5f;
  }
  b.w.Seconds(1.5);
  EXPECT_EQ(b.EnemiesOut(), 0);
  EXPECT_TRUE(b.w.round.controller->isPlay);
  // An empty field alone would not show how the enemies went; the smash count must match the three
  // placed.
  EXPECT_EQ(b.w.feedback.smash1, 3);
}

TEST(BuffsTest, WhileClonesAreOutEnemiesTouchingTheCharacterAreSmashed) {
  BuffWorld b(1, 0);
  b.Buffs().BuffClone();
  // The three contacts take a little over 1.5 s together, well inside the ten seconds of
  // protection.
  for (int i = 0; i < 3; ++i) {
    b.w.Frames(1);
    const engine::Vec3 p = b.w.round.player->transform.Position();
    engine::SceneObject* e = b.w.round.pool->Instantiate("Enemy2", p, engine::Quat::Identity());
    b.w.Frames(1);
    // Moved after the enemy's first frame, which picks its own x, to about 0.99 units from the
    // character.
    e->transform.SetPosition(b.w.round.player->transform.Position() + engine::Vec3{0.7f, -0.7f, 0});
    b.w.Seconds(0.5);
  }
  EXPECT_TRUE(b.w.round.controller->isPlay);
  EXPECT_EQ(b.EnemiesOut(), 0);
  // At 10 s the character is vulnerable again.
  b.w.Seconds(10);
  EXPECT_TRUE(b.Buffs().buffClonePlayer);
}

TEST(BuffsTest, BothBuffsRunTheirOwnTimelines) {
  BuffWorld b(1, 1);
  b.Buffs().BuffClone();
  b.w.Seconds(5);
  b.Buffs().BuffDestroy();
  b.w.Seconds(6);
  EXPECT_TRUE(b.Buffs().buffClonePlayer);  // Clone ended at 10 s
  EXPECT_TRUE(b.w.round.destroyTrigger->GetComponent<engine::Collider2D>()->Enabled());  // 6 s into its 10
  // After 11 s the count has taken 12 steps, which gives 48. The tolerance of 0.6 around 48.5
  // accepts both 48 and 49, so a step landing one frame late does not matter.
  EXPECT_NEAR(b.Buffs().cooldownClone, 48.5f, 0.6f);    // 11 s after its press
  EXPECT_NEAR(b.Buffs().cooldownDestroy, 53.5f, 0.6f);  // 6 s after its press
}

}  // namespace
