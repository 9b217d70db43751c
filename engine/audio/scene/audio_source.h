// Plays a named clip at its scene object: play, pause, stop, loop, volume, and the clip's length.
// Audio runs on real time (a game stopped at time scale 0 still sounds).
#pragma once

#include <string>

#include "engine/audio/audio_device.h"
#include "engine/core/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  std::string clip;  // a name known to engine::Audio
  bool loop = false;
  float volume = 1;
  bool mute = false;
  bool playOnAwake = false;

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool IsPlaying() const;
  // Seconds; 0 when the clip is unknown.
  double ClipLength() const;
  // Plays `name` once on this source (replacing its clip).
  void PlayClip(const std::string& name);

  void OnFirstFrame() override;
  void OnDestroy() override;

 private:
  void Prepare();
  SourceId source_{};
};

}  // namespace engine
