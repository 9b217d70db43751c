// A scene's front end to the music, so buttons and screens can hold a reference set in the scene.
#pragma once

#include "engine/core/component.h"

class MusicPlayInterface : public engine::Component {
 public:
  // For the music switch: plays or pauses as the "music" flag now says.
  void UpdateState();
  void PlayGameMusic();
  void PlayMenuMusic();
};
