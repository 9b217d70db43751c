/*
 * Runs the two booster buttons of the round from the press to the end of the cooldown. A press is
 * first offered to RoundInputs::Route, and PressClone or PressDestroy runs from here only when
 * that returns false. The press re-reads the amount, spends one, clears its ready flag and starts
 * a timeline routine. The timeline counts down once a second, ends the effect part way through and
 * sets the ready flag again at the end. buffClonePlayer is false from the clone press until the
 * timeline hides the clones.
 */
#include "game/round/buffs_controller.h"
#include "game/round/round_inputs.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/common/scene_names.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "game/round/round_feedback.h"

namespace game {

namespace {

constexpr engine::Color kDimmed{1, 1, 1, 120.0f / 255.0f};
constexpr engine::Color kNormal = engine::Color::White();

template <class G>
void Tint(const engine::Ref<G>& graphic, engine::Color color) {
  if (G* g = graphic.Get()) g->color = color;
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
  if (engine::Button* b = button.Get()) b->interactable = on;
}

void ShowCount(const engine::Ref<engine::Text>& label, int amount) {
  if (engine::Text* t = label.Get()) t->text = std::to_string(amount);
}

// The casts drop fractions and each part is padded to two digits: 0 minutes and 59 seconds give
// "0059", 1 and 0 give "0100".
std::string FourDigits(float minutes, float seconds) {
  return fmt::format("{:02}{:02}", static_cast<int>(minutes), static_cast<int>(seconds));
}

}  // namespace

void BuffsController::OnCreate() {
  if (Instance && Instance != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  Instance = this;
}

void BuffsController::OnDestroy() {
  // A duplicate destroyed by OnCreate also ends up here, and must not clear the pointer to the
  // first instance.
  if (Instance == this) Instance = nullptr;
}

void BuffsController::OnActivate() {
  loadedSubscription_ = round_data::SubscribeLoadedData([this] { ShowCounts(); });
}

void BuffsController::OnDeactivate() {
  round_data::UnsubscribeLoadedData(loadedSubscription_);
  loadedSubscription_ = 0;
}

// Refreshes the labels only; buffCloneAmount and buffDestroyAmount keep their values until the
// next press reads them again.
void BuffsController::ShowCounts() {
  ShowCount(BuffCloneSkillCounterText, round_data::BoosterAmount(round_data::Booster::Clone));
  ShowCount(BuffDestroySkillCounterText, round_data::BoosterAmount(round_data::Booster::Destroy));
}

engine::ParticleSystem* BuffsController::TrailOf(const engine::SceneObject& clone) {
  engine::SceneObject* trail = clone.FindChild(kCloneTrailName);
  return trail ? trail->GetComponent<engine::ParticleSystem>() : nullptr;
}

void BuffsController::HideClone(engine::SceneObject& clone) {
  if (auto* collider = clone.GetComponent<engine::Collider2D>()) collider->SetEnabled(false);
  if (auto* sprite = clone.GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(false);
  if (auto* particles = TrailOf(clone)) particles->Stop();
}

void BuffsController::ShowClone(engine::SceneObject& clone) {
  if (auto* collider = clone.GetComponent<engine::Collider2D>()) collider->SetEnabled(true);
  if (auto* sprite = clone.GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(true);
  if (auto* particles = TrailOf(clone)) particles->Play();
}

void BuffsController::OnFirstFrame() {
  for (auto* clone : {clone01.Get(), clone02.Get(), clone03.Get()}) {
    if (clone) HideClone(*clone);
  }
  buffCloneAmount = RoundInputs::Boosters(round_data::Booster::Clone);
  buffDestroyAmount = RoundInputs::Boosters(round_data::Booster::Destroy);
  ShowCount(BuffCloneSkillCounterText, buffCloneAmount);
  ShowCount(BuffDestroySkillCounterText, buffDestroyAmount);
  // Both update methods test the amount fields, so they have to run after the fields are filled
  // above.
  BuffCloneUpdates();
  BuffDestroyUpdates();
}

// Acts only on an amount of exactly zero and only ever dims; bringing the button back is left to
// CloneTimeline.
void BuffsController::BuffCloneUpdates() {
  if (buffCloneAmount != 0) return;
  SetInteractable(buffCloneGO, false);
  Tint(BuffCloneBack, kDimmed);
  Tint(BuffCloneIcon, kDimmed);
  Tint(BuffCloneSkillCounter, kDimmed);
  Tint(BuffCloneSkillCounterText, kDimmed);
}

void BuffsController::BuffDestroyUpdates() {
  if (buffDestroyAmount != 0) return;
  SetInteractable(buffDestroyGO, false);
  Tint(BuffDestroyBack, kDimmed);
  Tint(BuffDestroyIcon, kDimmed);
  Tint(BuffDestroySkillCounter, kDimmed);
  Tint(BuffDestroySkillCounterText, kDimmed);
}

void BuffsController::BuffClone() {
  if (!RoundInputs::Route(RoundEvent::BuffClone)) PressClone();
}

void BuffsController::BuffDestroy() {
  if (!RoundInputs::Route(RoundEvent::BuffDestroy)) PressDestroy();
}

void BuffsController::PressClone() {
  buffCloneAmount = RoundInputs::Boosters(round_data::Booster::Clone);
  // buffClone is false during the cooldown, so a press that still gets through then spends
  // nothing.
  if (!buffClone) return;
  if (buffCloneAmount > 0) {
    SetInteractable(buffCloneGO, false);
    buffCloneAmount -= 1;
    RoundInputs::BoosterSpent(round_data::Booster::Clone);
    ShowCount(BuffCloneSkillCounterText, buffCloneAmount);
    // Has to be false before the timeline reaches its exit test, or the routine would end at once
    // without a countdown.
    buffClone = false;
    buffClonePlayer = false;
    if (feedback) feedback->PlaySoundButtonClick();
    // Beside and below the character, where the field ahead of it is.
    const engine::Vec3 offsets[3] = {{2, -1.5f, 0}, {-2, -1.5f, 0}, {0, -2.5f, 0}};
    // A character at (1, 4) puts the clones at (3, 2.5), (-1, 2.5) and (1, 1.5); with no character
    // they are placed around the world origin.
    const engine::Vec3 origin = player ? player->transform.Position() : engine::Vec3{};
    engine::SceneObject* clones[3] = {clone01.Get(), clone02.Get(), clone03.Get()};
    for (int i = 0; i < 3; ++i) {
      if (!clones[i]) continue;
      clones[i]->transform.SetPosition(origin + offsets[i]);
      ShowClone(*clones[i]);
    }
    Tint(BuffCloneBack, kDimmed);
    Tint(BuffCloneIcon, kDimmed);
    StartRoutine(CloneTimeline());
  } else if (buffCloneAmount == 0) {
    // The timeline enables the button again even when no booster is left; this press then dims it
    // and switches it off.
    BuffCloneUpdates();
  }
}

void BuffsController::PressDestroy() {
  buffDestroyAmount = RoundInputs::Boosters(round_data::Booster::Destroy);
  if (!buffDestroy) return;
  if (buffDestroyAmount > 0) {
    SetInteractable(buffDestroyGO, false);
    buffDestroyAmount -= 1;
    RoundInputs::BoosterSpent(round_data::Booster::Destroy);
    ShowCount(BuffDestroySkillCounterText, buffDestroyAmount);
    buffDestroy = false;
    if (feedback) feedback->PlaySoundButtonClick();
    enemyCount = 0;
    std::vector<engine::SceneObject*> enemies;
    GetWorld().FindAllWithTag(tags::kEnemy, enemies);
    // Takes the first three enemies in the order the world lists them, which need not be the
    // nearest. With fewer than three, all of them go.
    for (engine::SceneObject* enemy : enemies) {
      if (enemyCount >= 3) break;
      if (PoolingSystem* pool = PoolingSystem::Instance) pool->Destroy(PoolingSystem::KeyOf(*enemy), *enemy);
      ++enemyCount;
    }
    if (auto* trigger = BuffDestroyTrigger.Get()) trigger->SetEnabled(true);
    if (auto* animator = BuffDestroyAnimator.Get()) animator->SetBool("DestroyIs", true);
    Tint(BuffDestroyBack, kDimmed);
    Tint(BuffDestroyIcon, kDimmed);
    StartRoutine(DestroyTimeline());
  } else if (buffDestroyAmount == 0) {
    BuffDestroyUpdates();
  }
}

// Each pass checks the counter, lowers it by one and waits a second, so t seconds after the press
// the checks see 60 - t. The windows are measured from cooldownNonchange while the counter
// restarts at a literal 60; the two must match for these timings to hold.
engine::Routine BuffsController::CloneTimeline() {
  const float n = cooldownNonchange;
  for (bool first = true;; first = false) {
    // The first pass only starts the countdown, so the effects begin to change one second after
    // the press at the earliest.
    if (!first) {
      const float cd = cooldownClone;
      engine::SceneObject* clones[3] = {clone01.Get(), clone02.Get(), clone03.Get()};
      // With n = 60 this matches 53 and 52, at 7 and 8 seconds, shortly before the clones go.
      if (cd >= n - 8 && cd <= n - 7) {
        for (auto* clone : clones) {
          if (!clone) continue;
          if (auto* animator = clone->GetComponent<engine::Animator>()) animator->SetBool("LastTime", true);
        }
      }
      // Matches 50 first, so the clones vanish and the protection ends 10 seconds after the press.
      // The second match at 49 repeats the same settings.
      if (cd >= n - 11 && cd <= n - 10) {
        for (auto* clone : clones) {
          if (!clone) continue;
          HideClone(*clone);
          if (auto* sprite = clone->GetComponent<engine::SpriteRenderer>()) sprite->color = kNormal;
          if (auto* animator = clone->GetComponent<engine::Animator>()) animator->SetBool("LastTime", false);
        }
        buffClonePlayer = true;
      }
      // Reached at 1, after 59 seconds. The counter is reset here for the next press, and the exit
      // test below then ends the routine, so 0 is not reached.
      if (cd >= 0 && cd <= 1) {
        SetInteractable(buffCloneGO, true);
        cooldownClone = 60;
        buffClone = true;
        Tint(BuffCloneBack, kNormal);
        Tint(BuffCloneIcon, kNormal);
        if (auto* back = BuffCloneBack.Get()) back->fillAmount = 1;
      }
    }
    if (buffClone) co_return;
    cooldownClone -= 1;
    minutesClone = std::floor(cooldownClone / 60);
    secondsClone = std::floor(std::fmod(cooldownClone, 60.0f));
    currentCooldownClone = FourDigits(minutesClone, secondsClone);
    // Empties the dial by one sixtieth a second when n is 60; the end of the cooldown sets it back
    // to full.
    if (auto* back = BuffCloneBack.Get()) back->fillAmount -= 1 / n;
    co_await engine::Seconds(1);
  }
}

// Same countdown as CloneTimeline, but the effect is the sweep's trigger and animator instead of
// the clones.
engine::Routine BuffsController::DestroyTimeline() {
  const float n = cooldownNonchange;
  for (bool first = true;; first = false) {
    if (!first) {
      const float cd = cooldownDestroy;
      // At 50 this block and the switch-off below both match. The switch-off comes later in the
      // pass, so the trigger ends up disabled; swapping the two would keep it on for one more
      // second.
      if (cd >= n - 10) {
        if (auto* trigger = BuffDestroyTrigger.Get()) trigger->SetEnabled(true);
      }
      if (cd >= n - 8 && cd <= n - 7) {
        if (auto* animator = BuffDestroyAnimator.Get()) animator->SetBool("LastTime", true);
      }
      if (cd >= n - 11 && cd <= n - 10) {
        if (auto* trigger = BuffDestroyTrigger.Get()) trigger->SetEnabled(false);
        if (auto* animator = BuffDestroyAnimator.Get()) {
          // The sprite is looked up on the animator's own object, and its colour is put back to
          // plain white along with the animation flags.
          if (auto* sprite = animator->Object().GetComponent<engine::SpriteRenderer>())
            sprite->color = kNormal;
          animator->SetBool("LastTime", false);
          animator->SetBool("DestroyIs", false);
        }
      }
      if (cd >= 0 && cd <= 1) {
        SetInteractable(buffDestroyGO, true);
        cooldownDestroy = 60;
        buffDestroy = true;
        Tint(BuffDestroyBack, kNormal);
        Tint(BuffDestroyIcon, kNormal);
        if (auto* back = BuffDestroyBack.Get()) back->fillAmount = 1;
      }
    }
    // Leaves only after the ready block has set buffDestroy, so each press has one routine that
    // ends by itself.
    if (buffDestroy) co_return;
    cooldownDestroy -= 1;
    minutesDestroy = std::floor(cooldownDestroy / 60);
    secondsDestroy = std::floor(std::fmod(cooldownDestroy, 60.0f));
    currentCooldownDestroy = FourDigits(minutesDestroy, secondsDestroy);
    if (auto* back = BuffDestroyBack.Get()) back->fillAmount -= 1 / n;
    co_await engine::Seconds(1);
  }
}

}  // namespace game
