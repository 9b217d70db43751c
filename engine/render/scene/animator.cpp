/*
 * Drives a state machine whose states play clips on the object. An evaluation takes at most one
 * transition, advances the state's time, reports the clip events it passed, then writes the
 * sampled values to the object. Entering a state resets its time and records the position that the
 * clip's offsets are added to. Numbers and triggers share one parameter map, which the setters
 * fill and the transition conditions read.
 */
#include "engine/render/scene/animator.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/tintable.h"
#include "engine/render/scene/sprite_renderer.h"

namespace engine {

// With duplicate names the first state wins. The pointer refers into `states`, so it is good only
// while that vector is unchanged.
const AnimatorState* AnimatorController::Find(std::string_view name) const {
  for (const auto& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

void Animator::SetBool(std::string_view name, bool value) {
  // The first set creates the entry. Bools are stored as the same number integers use, so
  // SetInteger with 5 makes GetBool true.
  parameters_[std::string(name)].number = value ? 1 : 0;
}
bool Animator::GetBool(std::string_view name) const {
  return GetInteger(name) != 0;
}
void Animator::SetInteger(std::string_view name, int value) {
  parameters_[std::string(name)].number = value;
}
int Animator::GetInteger(std::string_view name) const {
  auto it = parameters_.find(name);
  return it == parameters_.end() ? 0 : it->second.number;
}
void Animator::SetTrigger(std::string_view name) {
  parameters_[std::string(name)].trigger = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (auto it = parameters_.find(name); it != parameters_.end()) it->second.trigger = false;
}
bool Animator::IsTriggerSet(std::string_view name) const {
  auto it = parameters_.find(name);
  return it != parameters_.end() && it->second.trigger;
}

// A parameter that was never set counts as 0 with no trigger, so IfNot and Equals 0 hold for it.
bool Animator::Holds(const Condition& c) const {
  auto it = parameters_.find(c.parameter);
  int number = it == parameters_.end() ? 0 : it->second.number;
  switch (c.op) {
    case Condition::If:
      return number != 0;
    case Condition::IfNot:
      return number == 0;
    case Condition::Equals:
      return number == c.value;
    case Condition::NotEqual:
      return number != c.value;
    case Condition::Greater:
      return number > c.value;
    case Condition::Less:
      return number < c.value;
    case Condition::Trigger:
      return it != parameters_.end() && it->second.trigger;
  }
  return false;
}

void Animator::OnFirstFrame() {
  // A state already entered through Play is kept.
  if (current_.empty() && controller && !controller->states.empty()) Enter(controller->states.front());
}

void Animator::Play(std::string_view state) {
  if (!controller) return;
  if (const AnimatorState* s = controller->Find(state)) Enter(*s);
}

void Animator::Enter(const AnimatorState& state) {
  current_ = state.name;
  time_ = 0;
  // Read before Apply moves the object, because Apply writes this base plus the clip's offset.
  // Reading it again on later evaluations would add the offset repeatedly.
  basePosition_ = transform().LocalPosition();
  Apply(state);
}

void Animator::EveryFrame() {
  const TimeState& t = Time::State();
  Evaluate(useUnscaledTime ? t.unscaledDeltaTime : t.frameDeltaTime);
}

void Animator::Evaluate(float seconds) {
  if (!controller || controller->states.empty()) return;
  // Covers a controller assigned after the first frame, or an Evaluate call made before it.
  if (current_.empty()) Enter(controller->states.front());
  const AnimatorState* state = controller->Find(current_);
  if (!state) return;

  // Transitions first (those from any state before the current state's own, each in list order);
  // the new state starts from its beginning this evaluation.
  const AnimatorTransition* taken = nullptr;
  for (int pass = 0; pass < 2 && !taken; ++pass) {
    for (const auto& tr : controller->transitions) {
      bool anyState = tr.from.empty();
      if (anyState != (pass == 0)) continue;
      if (!anyState && tr.from != current_) continue;
      // Without this, an any-state transition whose conditions stay true would restart its own
      // target on every evaluation.
      if (anyState && tr.to == current_) continue;
      // Compares the time before this step's advance. That time is not wrapped for loops, so a
      // looping clip passes the test for good once its first loop is over.
      if (tr.hasExitTime && time_ < state->clip.length) continue;
      // A transition without conditions leaves this true and is taken as soon as the checks above
      // let it through.
      bool all = true;
      for (const auto& c : tr.conditions)
        all = all && Holds(c);
      if (all) {
        taken = &tr;
        break;
      }
    }
  }
  if (taken) {
    // Only the triggers of the transition taken are used up; those of rejected transitions stay
    // set.
    for (const auto& c : taken->conditions) {
      if (c.op == Condition::Trigger) ResetTrigger(c.parameter);
    }
    if (const AnimatorState* next = controller->Find(taken->to)) {
      Enter(*next);
      // The rest of the step must use the new state's clip and speed, with the time that Enter set
      // to 0.
      state = next;
    }
  }

  float before = time_;
  time_ += seconds * state->speed;
  const AnimationClip& clip = state->clip;
  // Events whose time lies in (before, time_], once per loop; an event at 0 fires on entry.
  if (onEvent && !clip.events.empty()) {
    // Leaving out `before` and including `time_` keeps an event later than 0 from firing in two
    // successive steps when it falls on their boundary.
    auto crossed = [&](float at) { return (at > before || (before == 0 && at == 0)) && at <= time_; };
    for (const auto& e : clip.events) {
      if (!clip.loop || clip.length <= 0) {
        if (crossed(e.time)) onEvent(e.name);
        continue;
      }
      // Starts at the last loop whose event is not after `before`, or at loop 0. With length 1, an
      // event at 0.25 and a step from 2.5 to 3.5, k is 2: 2.25 is rejected, 3.25 fires and 4.25
      // ends the loop.
      float k = std::max(0.0f, std::floor((before - e.time) / clip.length));
      for (float at = e.time + k * clip.length; at <= time_; at += clip.length) {
        if (crossed(at)) onEvent(e.name);
      }
    }
  }
  Apply(*state);
}

void Animator::Apply(const AnimatorState& state) {
  const AnimationClip& clip = state.clip;
  float t = time_;
  // Only this copy wraps, since exit times and events need the running total. At time 5 a clip of
  // length 2 is sampled at 1.
  if (clip.loop && clip.length > 0) t = std::fmod(t, clip.length);
  SceneObject& object = Object();
  if (!clip.color.empty()) {
    Color c = AnimationClip::Sample(clip.color, t);
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
      if (auto* tint = dynamic_cast<Tintable*>(&object.ComponentAt(i))) tint->SetTint(c);
    }
  }
  if (!clip.scale.empty()) transform().SetLocalScale(AnimationClip::Sample(clip.scale, t));
  if (!clip.position.empty())
    transform().SetLocalPosition(basePosition_ + AnimationClip::Sample(clip.position, t));
  if (!clip.sprite.empty()) {
    if (auto* renderer = object.GetComponent<SpriteRenderer>()) {
      const std::string* key = AnimationClip::Sample(clip.sprite, t);
      if (key && renderer->sprite != *key) renderer->sprite = *key;
    }
  }
}

}  // namespace engine
