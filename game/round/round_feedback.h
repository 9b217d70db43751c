// What the round asks of the sound and haptics services. The round only names the effect; the
// audio layer plays it. Components hold a pointer that may be null (tests, headless tools), in
// which case nothing is played. It is one of the few plain pointers the round keeps (see the
// ownership rule in docs/ARCHITECTURE.md): an interface has no handle to check, and the game scene
// makes its implementation first, in the same scene, so it ends with the round.
#pragma once

namespace game {

// The haptic kinds the round uses.
enum class RoundHaptic { Success, Warning, VibrationImpact };

class RoundFeedback {
 public:
  virtual ~RoundFeedback() = default;
  virtual void PlaySoundSwitch() {}
  virtual void PlaySoundSmash1() {}
  virtual void PlaySoundSmash2() {}
  virtual void PlaySoundPoint() {}
  virtual void PlaySoundButtonClick() {}
  virtual void PlayGameMusic() {}
  virtual void PlayMenuMusic() {}
  virtual void Vibration(RoundHaptic /*type*/) {}
};

}  // namespace game
