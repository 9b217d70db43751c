// The music: one audio source that plays the menu or the game loop, switched by the "music" flag.
// The first MusicController created is the instance and survives scene changes; a later one
// removes its own scene object at once, so the music goes on without a break.
#pragma once

#include <string>

#include "engine/audio/scene/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

class MusicController : public engine::Component {
 public:
  static inline engine::Ref<MusicController> instance;

  std::string musicMenu = "MenuMusic";
  std::string musicGame = "GameMusic";
  engine::Ref<engine::AudioSource> myAudioSource;

  // Plays the source from its clip and position when the music is on, else pauses it.
  void Play();
  void CheckPlay();
  void PlayGameMusic();
  void PlayMenuMusic();
  // Seeds the music and sound flags on the first start.
  static void SaveBools();

  void OnCreate() override;

 private:
  static bool MusicOn();
  void SwitchTo(const std::string& clip);
};
