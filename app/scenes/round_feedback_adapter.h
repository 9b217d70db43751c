// The round's sounds, music and haptics, played by the app-wide services of the scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/round/round_feedback.h"

class MusicPlayInterface;
class SoundPlayingInterface;

namespace app {

class RoundFeedbackAdapter : public engine::Component, public game::RoundFeedback {
 public:
  engine::Ref<SoundPlayingInterface> sounds;
  engine::Ref<MusicPlayInterface> music;

  void PlaySoundSwitch() override;
  void PlaySoundSmash1() override;
  void PlaySoundSmash2() override;
  void PlaySoundPoint() override;
  void PlaySoundButtonClick() override;
  void PlayGameMusic() override;
  void PlayMenuMusic() override;
  void Vibration(game::RoundHaptic type) override;
};

}  // namespace app
