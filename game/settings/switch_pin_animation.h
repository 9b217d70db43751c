// The knob's animation player: two clips, "SwitchPin_AnimationFadeOn" (the knob fades to opaque)
// and "SwitchPin_AnimationFadeOff" (to the dimmed off look), played on real time so they run on a
// paused screen too.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"

class SwitchPinAnimation : public engine::Component {
 public:
  static constexpr const char* kFadeOn = "SwitchPin_AnimationFadeOn";
  static constexpr const char* kFadeOff = "SwitchPin_AnimationFadeOff";
  static constexpr float kOffAlpha = 0.31373f;

  engine::Ref<engine::Image> target;  // the knob
  std::string clip;                   // the selected clip
  float seconds = 0.15f;              // length of a clip

  // Plays the selected clip from its start; an unknown clip plays nothing.
  void Play();
  bool IsPlaying() const { return playing_; }
  void EveryFrame() override;

 private:
  bool playing_ = false;
  float from_ = 1, to_ = 1, elapsed_ = 0;
};
