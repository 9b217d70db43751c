/*
 * Builds the animator controller that the payment popups can share. Each helper makes one clip,
 * and PopupAnimatorController joins them with transitions driven by "Close" and "Status". The
 * event names must match those the popup's handler compares against.
 */
#include "sdk/popups/popup_animations.h"

namespace OrvikSDK {
namespace {

engine::AnimationClip ShowClip() {
  engine::AnimationClip clip;
  clip.name = "Show";
  clip.length = kPopupShowSeconds;
  // Grows from 0.85 to a slight overshoot of 1.04 at 0.175 s (0.25 * 0.7), then settles at 1.
  clip.scale = {
      {0, {0.85f, 0.85f, 1}}, {kPopupShowSeconds * 0.7f, {1.04f, 1.04f, 1}}, {kPopupShowSeconds, {1, 1, 1}}};
  return clip;
}

engine::AnimationClip IdleClip() {
  engine::AnimationClip clip;
  clip.name = "Idle";
  clip.length = 1;
  clip.loop = true;
  return clip;
}

engine::AnimationClip CloseClip(bool congratulate) {
  engine::AnimationClip clip;
  clip.name = congratulate ? "CloseSuccess" : "Close";
  clip.length = kPopupCloseSeconds;
  clip.scale = {{0, {1, 1, 1}}, {kPopupCloseSeconds, {0.8f, 0.8f, 1}}};
  clip.color = {{0, {1, 1, 1, 1}}, {kPopupCloseSeconds, {1, 1, 1, 0}}};
  if (congratulate) clip.events.push_back({0, "PlayCongratsSound"});
  // Sent at 0.3 s, when the alpha has reached 0, so the popup is removed once it is invisible.
  clip.events.push_back({kPopupCloseSeconds, "HidePopup"});
  return clip;
}

}  // namespace

std::shared_ptr<const engine::AnimatorController> PopupAnimatorController() {
  static const auto controller = [] {
    auto c = std::make_shared<engine::AnimatorController>();
    c->states = {{"Show", ShowClip()},
                 {"Idle", IdleClip()},
                 {"CloseSuccess", CloseClip(true)},
                 {"Close", CloseClip(false)}};
    using engine::Condition;
    // With "Close" set and Status 2 both closing rows fit, so the narrower one is listed first.
    c->transitions = {
        {"", "CloseSuccess", {{"Close", Condition::Trigger}, {"Status", Condition::Equals, 2}}},
        {"", "Close", {{"Close", Condition::Trigger}}},
        {"Show", "Idle", {}, true},
    };
    return std::shared_ptr<const engine::AnimatorController>(c);
  }();
  return controller;
}

}  // namespace OrvikSDK
