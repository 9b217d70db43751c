// Plays one effect on its own scene object and removes the object once the clip's length has
// passed on scaled time (so finished players wait while the game is stopped). Survives scene
// changes, so an effect started just before one plays on.
#pragma once

#include <string>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

class SoundPlayer : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  double timeToRemove = 999.9;
  bool tryToRemove = false;

  void LoadAndPlay(const std::string& clip);

  void OnCreate() override;
  void EveryFrame() override;
};
