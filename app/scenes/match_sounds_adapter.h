// The match's sounds and music, played by the app-wide services of the scene.
#pragma once

#include "engine/core/handle.h"
#include "game/multiplayer/match_sounds.h"

class MusicPlayInterface;
class SoundPlayingInterface;

namespace app {

class MatchSoundsAdapter : public game::MatchSounds {
 public:
  engine::Ref<SoundPlayingInterface> sounds;
  engine::Ref<MusicPlayInterface> music;

  void PlaySoundSwitch() override;
  void PlaySoundSmash1() override;
  void PlaySoundSmash2() override;
  void PlaySoundPoint() override;
  void PlaySoundCoin() override;
  void PlaySoundButtonClick() override;
  void PlayGameMusic() override;
  void PlayMenuMusic() override;
};

}  // namespace app
