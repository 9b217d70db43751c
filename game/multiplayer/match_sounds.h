// What the multiplayer round asks of the sound and music services. The round scene places one on
// an object named "SoundPlayingInterface", where the networked copies find it by name; the base
// plays nothing (tests, tools).
#pragma once

#include "engine/core/component.h"

namespace engine {
class World;
}

namespace game {

class MatchSounds : public engine::Component {
 public:
  static constexpr const char* kObjectName = "SoundPlayingInterface";

  virtual void PlaySoundSwitch() {}
  virtual void PlaySoundSmash1() {}
  virtual void PlaySoundSmash2() {}
  virtual void PlaySoundPoint() {}
  virtual void PlaySoundCoin() {}
  virtual void PlaySoundButtonClick() {}
  virtual void PlayGameMusic() {}
  virtual void PlayMenuMusic() {}

  // The sounds of the round scene, by the object's name (nullptr when there are none).
  static MatchSounds* Find(const engine::World& world);
};

}  // namespace game
