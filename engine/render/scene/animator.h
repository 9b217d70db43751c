// An animator: bool, int and trigger parameters that move a state machine whose states play clips.
//
//   auto controller = std::make_shared<AnimatorController>();
//   controller->states = {{"Idle", idleClip}, {"Blink", blinkClip}};
//   controller->transitions = {{"Idle", "Blink", {{"LastTime", Condition::If}}},
//                              {"Blink", "Idle", {{"LastTime", Condition::IfNot}}}};
//   animator.controller = controller;
//   animator.SetBool("LastTime", true);   // Blink from the next evaluation
//
// A transition with an empty `from` leaves any state. Triggers stay set until a transition uses
// them. Clip events call `onEvent(name)`. Evaluation runs every frame on scaled time, or on real
// time with `useUnscaledTime` (popups that animate while the game is stopped).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/scene/animation_clip.h"

namespace engine {

struct Condition {
  enum Op { If, IfNot, Equals, NotEqual, Greater, Less, Trigger };
  std::string parameter;
  Op op = If;
  int value = 0;
};

struct AnimatorTransition {
  std::string from;  // "" = any state
  std::string to;
  std::vector<Condition> conditions;
  bool hasExitTime = false;  // also wait for the clip to end (or its first loop)
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1;
};

struct AnimatorController {
  std::vector<AnimatorState> states;  // the first is the default state
  std::vector<AnimatorTransition> transitions;
  const AnimatorState* Find(std::string_view name) const;
};

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;
  bool useUnscaledTime = false;
  std::function<void(std::string_view event)> onEvent;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  void Play(std::string_view state);
  const std::string& CurrentState() const { return current_; }
  float StateTime() const { return time_; }
  // Advances by `seconds` (EveryFrame calls it with the frame time).
  void Evaluate(float seconds);

  void OnFirstFrame() override;
  void EveryFrame() override;

 private:
  struct Value {
    int number = 0;
    bool trigger = false;
  };
  bool Holds(const Condition& c) const;
  void Enter(const AnimatorState& state);
  void Apply(const AnimatorState& state);

  std::map<std::string, Value, std::less<>> parameters_;
  std::string current_;
  float time_ = 0;
  Vec3 basePosition_{};
};

}  // namespace engine
