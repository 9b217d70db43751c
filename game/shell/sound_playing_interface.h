// A scene's front end to the sound effects. It takes the SoundsController on its first frame; one
// started before any controller exists plays nothing for the rest of its scene.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/shell/sounds_controller.h"

class SoundPlayingInterface : public engine::Component {
 public:
  static inline engine::Ref<SoundPlayingInterface> Instance;

  engine::Ref<SoundsController> soundsController;

  void PlaySoundButtonClick() { Play(SoundsController::SoundName::ButtonClick); }
  void PlaySoundSwitch() { Play(SoundsController::SoundName::Switch); }
  void PlaySoundCoin() { Play(SoundsController::SoundName::Coin); }
  void PlaySoundPoint() { Play(SoundsController::SoundName::Point); }
  void PlaySoundSmash1() { Play(SoundsController::SoundName::Smash1); }
  void PlaySoundSmash2() { Play(SoundsController::SoundName::Smash2); }

  void OnFirstFrame() override {
    Instance = this;
    soundsController = SoundsController::instance;
  }

 private:
  void Play(SoundsController::SoundName name) {
    if (SoundsController* sounds = soundsController.Get()) sounds->Play(name);
  }
};
