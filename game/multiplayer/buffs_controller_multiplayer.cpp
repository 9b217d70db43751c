/*
 * Runs both buffs on one pattern: a purchase charges the price, closes the buff's flag (buffClone
 * or buffDestroy), raises the price, starts the effect and launches a cycle routine. That routine
 * counts down once a second, ends the effect partway and finally opens the flag again. Alongside,
 * BuffTextUpdate polls the balance and writes READY or POOR only while a flag is open, which keeps
 * it off a running countdown. Clones are never destroyed here, only shown and hidden, so the same
 * three serve each purchase.
 */
#include "game/multiplayer/buffs_controller_multiplayer.h"

#include <fmt/format.h>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_sounds.h"

namespace game {

namespace {

constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kRed{1, 0, 0, 1};

void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
  if (engine::Button* b = button.Get()) b->interactable = on;
}

// An unset label is skipped, which is what lets the price labels be optional.
void SetLabel(const engine::Ref<engine::Text>& label, std::string text, engine::Color color) {
  if (engine::Text* t = label.Get()) {
    t->text = std::move(text);
    t->color = color;
  }
}

void SetLabel(const engine::Ref<engine::Text>& label, std::string text) {
  if (engine::Text* t = label.Get()) t->text = std::move(text);
}

// Read from the stored prefs on each call, so coins gained or spent elsewhere are seen; a missing
// key counts as 0.
int Balance() {
  return engine::Prefs::GetInt(PrefKeys::Coin, 0);
}

void StopParticles(engine::SceneObject& object) {
  std::vector<engine::ParticleSystem*> effects;
  object.GetComponentsInChildren(effects, true);
  for (auto* effect : effects)
    effect->Stop();
}

}  // namespace

void BuffsControllerMultiplayer::OnCreate() {
  // A second controller removes its own object and leaves Instance pointing at the first.
  if (Instance && Instance != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  Instance = this;
}

void BuffsControllerMultiplayer::OnDestroy() {
  // The check keeps a duplicate's destruction from clearing the first controller's Instance.
  if (Instance == this) Instance = nullptr;
}

// The index must be 0 to 2 and isn't checked here; the result is null when that clone isn't set,
// so callers test it.
engine::SceneObject* BuffsControllerMultiplayer::Clone(int index) const {
  const engine::Ref<engine::SceneObject>* clones[3] = {&clone01, &clone02, &clone03};
  return clones[index]->Get();
}

// The order matters to the callers: index 2 is the separator, which also carries READY and POOR,
// while 0, 1, 3 and 4 are digits. The pointers lead to this component's own fields.
BuffsControllerMultiplayer::Digits BuffsControllerMultiplayer::CloneDigits() {
  return {{&buffCloneCooldownMinOneText, &buffCloneCooldownMinTwoText, &buffCloneCooldownBlaText,
           &buffCloneCooldownSecOneText, &buffCloneCooldownSecTwoText}};
}

BuffsControllerMultiplayer::Digits BuffsControllerMultiplayer::DestroyDigits() {
  return {{&buffDestroyCooldownMinOneText, &buffDestroyCooldownMinTwoText, &buffDestroyCooldownBlaText,
           &buffDestroyCooldownSecOneText, &buffDestroyCooldownSecTwoText}};
}

void BuffsControllerMultiplayer::OnFirstFrame() {
  StartRoutine(ButtonCheck());
  for (int i = 0; i < 3; ++i) {
    if (engine::SceneObject* clone = Clone(i)) HideClone(*clone);
  }
  ShowPrices();
}

// Switches off the collider and sprite but keeps the object, so ShowClone can bring it back. All
// particle effects below the clone are stopped, not just the trail.
void BuffsControllerMultiplayer::HideClone(engine::SceneObject& clone) {
  if (auto* collider = clone.GetComponent<engine::CircleCollider2D>()) collider->SetEnabled(false);
  if (auto* sprite = clone.GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(false);
  StopParticles(clone);
}

// Also revives a clone that was spent on an enemy, since that switches off the same collider,
// sprite and trail. Only the trail is played; other effects stay quiet.
void BuffsControllerMultiplayer::ShowClone(engine::SceneObject& clone) {
  if (auto* collider = clone.GetComponent<engine::CircleCollider2D>()) collider->SetEnabled(true);
  if (auto* sprite = clone.GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(true);
  if (engine::SceneObject* trail = clone.FindChild(kCloneTrailName)) {
    if (auto* particles = trail->GetComponent<engine::ParticleSystem>()) particles->Play();
  }
}

void BuffsControllerMultiplayer::ShowPrices() {
  SetLabel(buffClonePriceText, std::to_string(buffClonePrice));
  SetLabel(buffDestroyPriceText, std::to_string(buffDestroyPrice));
}

engine::Routine BuffsControllerMultiplayer::ButtonCheck() {
  // The score is compared once, after half a second. Below bordettoPlay the buttons stay as they
  // were and the balance polling isn't started.
  co_await engine::Seconds(0.5);
  if (gameControllerMultiplayer && gameControllerMultiplayer->score >= bordettoPlay) {
    SetInteractable(buffCloneGO, true);
    SetInteractable(buffDestroyGO, true);
    StartRoutine(BuffTextUpdate());
  }
}

engine::Routine BuffsControllerMultiplayer::BuffTextUpdate() {
  while (gameControllerMultiplayer && gameControllerMultiplayer->isPlay) {
    currentCoin = Balance();
    // When the balance is short during a cooldown neither branch runs, so the button and the
    // countdown are left alone. The Destroy half below follows the same rule.
    if (currentCoin >= buffClonePrice) {
      SetInteractable(buffCloneGO, true);
      if (buffClone) ShowReady(CloneDigits());
    } else if (buffClone) {
      SetInteractable(buffCloneGO, false);
      ShowPoor(CloneDigits());
    }
    if (currentCoin >= buffDestroyPrice) {
      SetInteractable(buffDestroyGO, true);
      if (buffDestroy) ShowReady(DestroyDigits());
    } else if (buffDestroy) {
      SetInteractable(buffDestroyGO, false);
      ShowPoor(DestroyDigits());
    }
    co_await engine::Seconds(0.2);
  }
}

void BuffsControllerMultiplayer::ShowReady(Digits digits) {
  SetLabel(*digits.labels[2], "READY", kGreen);
}

void BuffsControllerMultiplayer::ShowPoor(Digits digits) {
  SetLabel(*digits.labels[2], "POOR", kRed);
}

void BuffsControllerMultiplayer::ShowRemaining(Digits digits, float remaining, float& minutes, float& seconds,
                                               std::string& text) {
  // With 75 seconds left this gives 1 minute and 15 seconds, the text "0115" and the digits 0, 1,
  // 1, 5; with 29 left, "0029".
  minutes = std::floor(remaining / 60);
  seconds = std::floor(std::fmod(remaining, 60.0f));
  text = fmt::format("{:02}{:02}", static_cast<int>(minutes), static_cast<int>(seconds));
  // Maps the four characters to their labels and skips index 2, the separator.
  const int order[4] = {0, 1, 3, 4};
  for (int i = 0; i < 4 && i < static_cast<int>(text.size()); ++i)
    SetLabel(*digits.labels[order[i]], std::string(1, text[static_cast<size_t>(i)]));
  SetLabel(*digits.labels[2], ":", kRed);
}

void BuffsControllerMultiplayer::BuffClone() {
  coinsClone = Balance();
  // The flag, not the button's state, bars a second purchase during the cooldown: BuffTextUpdate
  // makes the button interactable whenever the balance covers the price.
  if (buffClone) {
    if (coinsClone < buffClonePrice) return;
    SetInteractable(buffCloneGO, false);
    // Charged before the price goes up, so the player pays the price that was on show: the first
    // purchase costs 1 and the next shows 2.
    if (gameControllerMultiplayer) gameControllerMultiplayer->DecreaseCoindBy(buffClonePrice);
    buffClone = false;
    // Marks the character as protected until CloneCycle hides the clones.
    buffClonePlayer = false;
    buffClonePrice += 1;
    ShowPrices();
    if (soundPlayingInterface) soundPlayingInterface->PlaySoundButtonClick();
    const engine::Vec3 places[3] = {{2, -1.5f, 0}, {-2, -1.5f, 0}, {0, -2.5f, 0}};
    engine::SceneObject* first = Clone(0);
    if (first) {
      engine::Vec3 p = first->transform.LocalPosition();
      engine::log::Info("Clone1 Position is: {} | {}", p.x, p.y);
      first->transform.SetLocalPosition(places[0]);
      p = first->transform.LocalPosition();
      engine::log::Info("Clone1 Position is: {} | {}", p.x, p.y);
    }
    for (int i = 0; i < 3; ++i) {
      engine::SceneObject* clone = Clone(i);
      if (!clone) continue;
      clone->transform.SetLocalPosition(places[i]);
      ShowClone(*clone);
    }
    StartRoutine(CloneCycle());
  } else if (coinsClone < buffClonePrice) {
    // Reached only during a cooldown with too few coins. POOR stands in the separator until the
    // next tick writes ":" again.
    ShowPoor(CloneDigits());
  }
}

void BuffsControllerMultiplayer::BuffDestroy() {
  coinsDestroy = Balance();
  if (buffDestroy && coinsDestroy >= buffDestroyPrice) {
    SetInteractable(buffDestroyGO, false);
    if (gameControllerMultiplayer) gameControllerMultiplayer->DecreaseCoindBy(buffDestroyPrice);
    buffDestroy = false;
    buffDestroyPrice += 1;
    ShowPrices();
    if (soundPlayingInterface) soundPlayingInterface->PlaySoundButtonClick();
    enemyCount = 0;
    std::vector<engine::SceneObject*> enemies;
    GetWorld().FindAllWithTag("Enemy", enemies);
    // Takes the first three in the order the search lists them; of five enemies two remain, and
    // enemyCount ends at 3.
    for (engine::SceneObject* enemy : enemies) {
      if (enemyCount >= 3) break;
      GetWorld().Destroy(enemy);
      ++enemyCount;
    }
    // Switched on here so that the sweep starts with the purchase; DestroyCycle makes its first
    // check a second later.
    if (auto* trigger = BuffDestroyTrigger.Get()) trigger->SetEnabled(true);
    if (auto* animator = BuffDestroyAnimator.Get()) animator->SetBool("DestroyIs", true);
    StartRoutine(DestroyCycle());
  } else if (!buffDestroy && coinsDestroy < buffDestroyPrice) {
    ShowPoor(DestroyDigits());
  }
}

// Counts from 30, so the value after t seconds is 30 - t: the warning animation starts at 23 (7
// seconds in), the clones vanish at 20 (10 seconds in), and the buff is ready at 1 (29 seconds
// in). The thresholds come from cooldownNonchange but the restart value is a literal 30, so the
// two must be changed together.
engine::Routine BuffsControllerMultiplayer::CloneCycle() {
  const float n = cooldownNonchange;
  cooldownClone -= 1;
  ShowRemaining(CloneDigits(), cooldownClone, minutesClone, secondsClone, currentCooldownClone);
  co_await engine::Seconds(1);
  for (;;) {
    const float v = cooldownClone;
    // The window is one step wide with both ends included, so a countdown in steps of 1 can't jump
    // over it. Whole values hit it twice, at 23 and 22, which is harmless because setting the flag
    // again changes nothing.
    if (v >= n - 8 && v <= n - 7) {
      for (int i = 0; i < 3; ++i) {
        engine::SceneObject* clone = Clone(i);
        if (auto* animator = clone ? clone->GetComponent<engine::Animator>() : nullptr)
          animator->SetBool("LastTime", true);
      }
    }
    if (v >= n - 11 && v <= n - 10) {
      for (int i = 0; i < 3; ++i) {
        engine::SceneObject* clone = Clone(i);
        if (!clone) continue;
        HideClone(*clone);
        // Clears any tint left on the sprite, so the next purchase shows the clone in its plain
        // colour.
        if (auto* sprite = clone->GetComponent<engine::SpriteRenderer>())
          sprite->color = engine::Color::White();
        if (auto* animator = clone->GetComponent<engine::Animator>()) animator->SetBool("LastTime", false);
      }
      buffClonePlayer = true;
    }
    if (v >= 0 && v <= 1) {
      SetInteractable(buffCloneGO, true);
      // Reset before the flag opens, so the next purchase counts from the full time again.
      cooldownClone = 30;
      for (int i : {0, 1, 3, 4})
        SetLabel(*CloneDigits().labels[i], "");
      ShowReady(CloneDigits());
      buffClone = true;
      co_return;
    }
    cooldownClone -= 1;
    ShowRemaining(CloneDigits(), cooldownClone, minutesClone, secondsClone, currentCooldownClone);
    co_await engine::Seconds(1);
  }
}

// Keeps the same clock as CloneCycle: warning at 23, end of the sweep at 20, ready at 1.
engine::Routine BuffsControllerMultiplayer::DestroyCycle() {
  const float n = cooldownNonchange;
  cooldownDestroy -= 1;
  ShowRemaining(DestroyDigits(), cooldownDestroy, minutesDestroy, secondsDestroy, currentCooldownDestroy);
  co_await engine::Seconds(1);
  for (;;) {
    const float v = cooldownDestroy;
    // Holds the trigger on from 29 down to 20. At 20 the closing window below also matches, and
    // because it comes later in the pass, the trigger ends up off; swapping the two blocks would
    // lengthen the sweep.
    if (v >= n - 10) {
      if (auto* trigger = BuffDestroyTrigger.Get()) trigger->SetEnabled(true);
    }
    if (v >= n - 8 && v <= n - 7) {
      if (auto* animator = BuffDestroyAnimator.Get()) animator->SetBool("LastTime", true);
    }
    if (v >= n - 11 && v <= n - 10) {
      if (auto* trigger = BuffDestroyTrigger.Get()) trigger->SetEnabled(false);
      if (auto* animator = BuffDestroyAnimator.Get()) {
        if (auto* sprite = animator->Object().GetComponent<engine::SpriteRenderer>())
          sprite->color = engine::Color::White();
        // Both animator flags are dropped together, so the next purchase can raise DestroyIs
        // without a leftover warning.
        animator->SetBool("LastTime", false);
        animator->SetBool("DestroyIs", false);
      }
    }
    if (v >= 0 && v <= 1) {
      SetInteractable(buffDestroyGO, true);
      cooldownDestroy = 30;
      for (int i : {0, 1, 3, 4})
        SetLabel(*DestroyDigits().labels[i], "");
      ShowReady(DestroyDigits());
      buffDestroy = true;
      co_return;
    }
    cooldownDestroy -= 1;
    ShowRemaining(DestroyDigits(), cooldownDestroy, minutesDestroy, secondsDestroy, currentCooldownDestroy);
    co_await engine::Seconds(1);
  }
}

}  // namespace game
