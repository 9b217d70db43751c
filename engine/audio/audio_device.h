// The audio device: clips made from 16-bit PCM, sources that play them (play, pause, stop, loop,
// volume) and one source reserved for music. Runs over SDL2_mixer.
//
// When the machine has no sound device (or the dummy driver is chosen) the device runs silently:
// every call still works, and whether a source is playing follows the clock (a clip that is not
// looped stops being "playing" once its length has passed), so game logic behaves the same.
//
// Clips and sources are referred to by ids (index + generation); a destroyed one's id stops being
// valid and calls with it do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

struct AudioOptions {
  bool silent = false;  // never open a sound device
  // Seconds on some steady clock; decides playing state when silent. Defaults to real time.
  std::function<double()> clock;
  int sample_rate = 44100;
  // Also mix through the "disk" driver (writes to a file, reaches no speaker). Lets tests run the
  // real mixing path on machines without sound hardware.
  bool accept_disk_driver = false;
};

struct ClipId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  friend bool operator==(const ClipId&, const ClipId&) = default;
};

struct SourceId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  friend bool operator==(const SourceId&, const SourceId&) = default;
};

class AudioDevice {
 public:
  explicit AudioDevice(AudioOptions options = {});
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // True when no sound reaches a speaker (no device, dummy driver, or asked to be silent).
  bool Silent() const { return silent_; }

  // A clip from mono samples at `sample_rate` (resampled to the device's rate when different).
  ClipId CreateClip(std::span<const std::int16_t> mono, int sample_rate);
  void DestroyClip(ClipId clip);
  double ClipLength(ClipId clip) const;  // seconds; 0 for an invalid id

  SourceId CreateSource();
  void DestroySource(SourceId source);
  // The source that plays on the music channel (never destroyed).
  SourceId Music() const { return music_; }

  void SetClip(SourceId source, ClipId clip);  // stops the source
  ClipId Clip(SourceId source) const;
  void SetLoop(SourceId source, bool loop);
  void SetVolume(SourceId source, float volume);  // 0..1
  float Volume(SourceId source) const;

  // Resumes a paused source; otherwise starts its clip from the beginning.
  void Play(SourceId source);
  void Pause(SourceId source);
  void Stop(SourceId source);
  bool IsPlaying(SourceId source) const;
  bool IsPaused(SourceId source) const;
  double PlaybackTime(SourceId source) const;  // seconds into the clip (wraps when looping)

 private:
  enum class State { Stopped, Playing, Paused };
  struct ClipSlot {
    Mix_Chunk* chunk = nullptr;
    std::vector<std::int16_t> frames;  // interleaved stereo at the device rate
    double seconds = 0;
    std::uint32_t generation = 0;
    bool alive = false;
  };
  struct SourceSlot {
    ClipId clip;
    bool loop = false;
    float volume = 1;
    State state = State::Stopped;
    int channel = -1;          // mixer channel while it owns one
    double started_at = 0;     // clock time the current run began
    double played_before = 0;  // seconds played before the last pause
    std::uint32_t generation = 0;
    bool alive = false;
  };

  double Now() const;
  SourceSlot* Find(SourceId id);
  const SourceSlot* Find(SourceId id) const;
  const ClipSlot* FindClip(ClipId id) const;
  double Elapsed(const SourceSlot& s) const;
  bool OwnsChannel(const SourceSlot& s, std::uint32_t index) const;
  void ApplyVolume(const SourceSlot& s) const;
  int TakeChannel(std::uint32_t index);

  AudioOptions options_;
  bool silent_ = true;
  bool audio_ready_ = false;
  bool mixer_open_ = false;
  int device_rate_ = 44100;
  std::vector<ClipSlot> clips_;
  std::vector<SourceSlot> sources_;
  std::vector<std::uint32_t> channel_owner_;  // source index per mixer channel (0 = none)
  SourceId music_;
};

}  // namespace engine
