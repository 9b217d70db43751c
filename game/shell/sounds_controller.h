// The sound effects: plays a named effect on a sound player (from an idle stack, or a new copy of
// the sound-player template) when the "sound" flag is on. The first SoundsController created is
// the instance and survives scene changes; a later one removes its own scene object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"

class SoundsController : public engine::Component {
 public:
  enum class SoundName : std::int32_t {
    ButtonClick = 0,
    Switch = 1,
    Coin = 2,
    Point = 3,
    Smash1 = 4,
    Smash2 = 5
  };

  static inline engine::Ref<SoundsController> instance;

  engine::Template soundPlayer = DefaultSoundPlayer();
  // Clip names by SoundName value.
  std::vector<std::string> clipsToPlay = {"ButtonClick", "Switch", "Coin", "Point", "Smash1", "Smash2"};
  std::vector<engine::Ref<engine::SceneObject>> objectPoolingSound;  // idle players, a stack

  void Play(SoundName soundName);
  engine::SceneObject& GetObjectFromPoolSound();
  void AddObjectToPoolSound(engine::SceneObject& object);

  // An object with an audio source and a SoundPlayer.
  static engine::Template DefaultSoundPlayer();

  void OnCreate() override;
};
