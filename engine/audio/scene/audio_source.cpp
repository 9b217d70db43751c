/*
 * Plays a named clip through the shared audio device. Play and PlayClip go through Prepare, which
 * creates the device source on first use and pushes the public fields to it, so field edits reach
 * the device only then. The other controls do nothing until a source exists.
 */
#include "engine/audio/scene/audio_source.h"

#include "engine/audio/scene/audio_clips.h"
#include "engine/core/log.h"

namespace engine {

void AudioSource::Prepare() {
  AudioDevice& device = Audio::Device();
  if (source_.IsNull()) source_ = device.CreateSource();
  ClipId id = Audio::FindClip(clip);
  if (id.IsNull() && !clip.empty()) log::Warning("sound \"{}\" is not known", clip);
  if (device.Clip(source_) != id) device.SetClip(source_, id);
  device.SetLoop(source_, loop);
  device.SetVolume(source_, mute ? 0.0f : volume);
}

void AudioSource::Play() {
  Prepare();
  Audio::Device().Play(source_);
}

void AudioSource::PlayClip(const std::string& name) {
  clip = name;
  Prepare();
  AudioDevice& device = Audio::Device();
  device.Stop(source_);
  device.Play(source_);
}

void AudioSource::Pause() {
  if (!source_.IsNull()) Audio::Device().Pause(source_);
}

void AudioSource::UnPause() {
  // Resumes without Prepare, so a clip or volume changed during the pause waits for the next Play.
  if (!source_.IsNull() && Audio::Device().IsPaused(source_)) Audio::Device().Play(source_);
}

void AudioSource::Stop() {
  if (!source_.IsNull()) Audio::Device().Stop(source_);
}

bool AudioSource::IsPlaying() const {
  return !source_.IsNull() && Audio::Device().IsPlaying(source_);
}

double AudioSource::ClipLength() const {
  return Audio::Device().ClipLength(Audio::FindClip(clip));
}

void AudioSource::OnFirstFrame() {
  if (playOnAwake) Play();
}

void AudioSource::OnDestroy() {
  if (!source_.IsNull()) Audio::Device().DestroySource(source_);
  // With the id cleared, a later Stop or Pause is a no-op.
  source_ = {};
}

}  // namespace engine
