/*
 * Plays mono PCM clips on SDL_mixer channels and keeps a clock-based record of each source, which
 * answers the state queries when no mixer is open. CreateClip fills a slot's stereo buffer, then
 * Play looks up source and clip, gets a channel from TakeChannel and writes the source's index
 * into channel_owner_. A source keeps its channel number after its sound has ended, so Pause,
 * Stop, SetVolume and IsPlaying check OwnsChannel before relying on it. Slots are reused, and the
 * generation in an id tells a former occupant from the present one.
 */
#include "engine/audio/audio_device.h"

#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

constexpr int kMusicChannel = 0;
constexpr int kFirstChannels = 32;

}  // namespace

AudioDevice::AudioDevice(AudioOptions options) : options_(std::move(options)) {
  if (!options_.clock) {
    options_.clock = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
  }
  clips_.emplace_back();  // index 0 is never handed out
  sources_.emplace_back();
  // Set even for a silent device, because CreateClip divides by it to work out clip lengths.
  device_rate_ = options_.sample_rate;

  if (!options_.silent) {
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      reason = SDL_GetError();
    } else {
      // Recorded before the driver is judged, so the destructor releases the subsystem even when
      // the mixer never opens.
      audio_ready_ = true;
      const char* driver = SDL_GetCurrentAudioDriver();
      const std::string_view name = driver != nullptr ? driver : "";
      if (name == "dummy" || (name == "disk" && !options_.accept_disk_driver)) {
        reason = "the '" + std::string(name) + "' audio driver plays nothing";
      } else if (Mix_OpenAudioDevice(options_.sample_rate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        reason = Mix_GetError();
      } else {
        // The open call allows no format changes, so SDL converts for the hardware and clips can
        // be built at the requested rate.
        mixer_open_ = true;
        silent_ = false;
        Mix_AllocateChannels(kFirstChannels);
        Mix_ReserveChannels(1);  // channel 0 belongs to the music source
        channel_owner_.assign(kFirstChannels, 0);
        log::Info("audio: {} Hz stereo on '{}'", options_.sample_rate, name);
      }
    }
    if (silent_) log::Warning("audio: no sound device ({}); the game runs silently", reason);
  }
  music_ = CreateSource();
}

AudioDevice::~AudioDevice() {
  if (mixer_open_) {
    // Channels are halted first so that none still reads a chunk being freed, and chunks are freed
    // while the mixer is still open.
    Mix_HaltChannel(-1);
    for (ClipSlot& clip : clips_)
      if (clip.chunk != nullptr) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
  }
  if (audio_ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double AudioDevice::Now() const {
  return options_.clock();
}

ClipId AudioDevice::CreateClip(std::span<const std::int16_t> mono, int sample_rate) {
  if (mono.empty() || sample_rate <= 0) return {};
  std::uint32_t index = 0;
  for (std::uint32_t i = 1; i < clips_.size(); ++i)
    if (!clips_[i].alive) {
      index = i;
      break;
    }
  if (index == 0) {
    index = static_cast<std::uint32_t>(clips_.size());
    clips_.emplace_back();
  }
  // Taken only after the possible emplace_back, since growing the vector moves the slots.
  ClipSlot& clip = clips_[index];
  // Resample (linear) to the device rate and duplicate into two channels. A silent device plays
  // nothing: it keeps only the length.
  const double step = static_cast<double>(sample_rate) / device_rate_;
  // At 22050 Hz into 44100 Hz the step is 0.5, so 100 samples become 200 frames; frame 3 reads
  // position 1.5, halfway between samples 1 and 2.
  const auto frames = static_cast<std::size_t>(std::floor(static_cast<double>(mono.size()) / step));
  clip.frames.clear();
  if (mixer_open_) clip.frames.resize(frames * 2);
  if (mixer_open_ && sample_rate == device_rate_) {
    for (std::size_t i = 0; i < frames; ++i)
      clip.frames[i * 2] = clip.frames[i * 2 + 1] = mono[i];
  }
  for (std::size_t i = 0; mixer_open_ && sample_rate != device_rate_ && i < frames; ++i) {
    const double pos = static_cast<double>(i) * step;
    const auto a = static_cast<std::size_t>(pos);
    // The last frames can fall beyond the final sample: position 99.5 of 100 samples has no sample
    // 100, so sample 99 is used for both ends.
    const std::size_t b = std::min(a + 1, mono.size() - 1);
    const double t = pos - static_cast<double>(a);
    const auto v = static_cast<std::int16_t>(std::lround(mono[a] * (1 - t) + mono[b] * t));
    clip.frames[i * 2] = v;
    clip.frames[i * 2 + 1] = v;
  }
  clip.seconds = static_cast<double>(frames) / device_rate_;
  clip.chunk = nullptr;
  if (mixer_open_) {
    // The chunk points into clip.frames without copying it, so the buffer must stay unchanged
    // until the chunk is freed. Moving the slot when clips_ grows is harmless, as a moved vector
    // keeps its heap block.
    clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.frames.data()),
                                   static_cast<Uint32>(clip.frames.size() * sizeof(std::int16_t)));
    if (clip.chunk == nullptr) log::Warning("audio: clip could not be loaded: {}", Mix_GetError());
  }
  clip.alive = true;
  clip.generation += 1;
  // Generation 0 marks a null id, so a counter that wraps goes on to 1.
  if (clip.generation == 0) clip.generation = 1;
  return {index, clip.generation};
}

void AudioDevice::DestroyClip(ClipId id) {
  if (FindClip(id) == nullptr) return;
  for (std::uint32_t i = 1; i < sources_.size(); ++i)
    if (sources_[i].alive && sources_[i].clip == id) {
      // Sources using the clip must leave the mixer before the chunk and its samples are released
      // below.
      Stop({i, sources_[i].generation});
      sources_[i].clip = {};
    }
  ClipSlot& clip = clips_[id.index];
  if (clip.chunk != nullptr) Mix_FreeChunk(clip.chunk);
  clip.chunk = nullptr;
  clip.frames = {};
  // The generation stays in the slot, so the next clip placed here gets a different one and old
  // ids keep failing in FindClip.
  clip.alive = false;
}

const AudioDevice::ClipSlot* AudioDevice::FindClip(ClipId id) const {
  if (id.IsNull() || id.index >= clips_.size()) return nullptr;
  const ClipSlot& clip = clips_[id.index];
  return clip.alive && clip.generation == id.generation ? &clip : nullptr;
}

double AudioDevice::ClipLength(ClipId id) const {
  const ClipSlot* clip = FindClip(id);
  return clip != nullptr ? clip->seconds : 0;
}

SourceId AudioDevice::CreateSource() {
  std::uint32_t index = 0;
  for (std::uint32_t i = 1; i < sources_.size(); ++i)
    if (!sources_[i].alive) {
      index = i;
      break;
    }
  if (index == 0) {
    index = static_cast<std::uint32_t>(sources_.size());
    sources_.emplace_back();
  }
  SourceSlot& s = sources_[index];
  // Worked out before the slot is reset, because the reset would put the generation back to 0.
  const std::uint32_t generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  s = SourceSlot{};
  s.generation = generation;
  s.alive = true;
  return {index, generation};
}

void AudioDevice::DestroySource(SourceId id) {
  if (id == music_ || Find(id) == nullptr) return;
  Stop(id);
  sources_[id.index].alive = false;
}

AudioDevice::SourceSlot* AudioDevice::Find(SourceId id) {
  if (id.IsNull() || id.index >= sources_.size()) return nullptr;
  SourceSlot& s = sources_[id.index];
  return s.alive && s.generation == id.generation ? &s : nullptr;
}

const AudioDevice::SourceSlot* AudioDevice::Find(SourceId id) const {
  return const_cast<AudioDevice*>(this)->Find(id);
}

// The channel number in the source is not enough: once its sound ends, TakeChannel may give that
// channel to another source, and only channel_owner_ shows it.
bool AudioDevice::OwnsChannel(const SourceSlot& s, std::uint32_t index) const {
  return s.channel >= 0 && static_cast<std::size_t>(s.channel) < channel_owner_.size() &&
         channel_owner_[static_cast<std::size_t>(s.channel)] == index;
}

void AudioDevice::ApplyVolume(const SourceSlot& s) const {
  if (mixer_open_ && s.channel >= 0)
    Mix_Volume(s.channel, static_cast<int>(std::lround(std::clamp(s.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void AudioDevice::SetClip(SourceId id, ClipId clip) {
  SourceSlot* s = Find(id);
  if (s == nullptr) return;
  Stop(id);
  s->clip = clip;
}

ClipId AudioDevice::Clip(SourceId id) const {
  const SourceSlot* s = Find(id);
  return s != nullptr ? s->clip : ClipId{};
}

void AudioDevice::SetLoop(SourceId id, bool loop) {
  if (SourceSlot* s = Find(id)) s->loop = loop;
}

void AudioDevice::SetVolume(SourceId id, float volume) {
  SourceSlot* s = Find(id);
  if (s == nullptr) return;
  s->volume = std::clamp(volume, 0.0f, 1.0f);
  if (OwnsChannel(*s, id.index)) ApplyVolume(*s);
}

float AudioDevice::Volume(SourceId id) const {
  const SourceSlot* s = Find(id);
  return s != nullptr ? s->volume : 0;
}

int AudioDevice::TakeChannel(std::uint32_t index) {
  if (index == music_.index) return kMusicChannel;
  // A free channel is one the mixer is not playing (paused ones still count as playing).
  for (std::size_t c = 1; c < channel_owner_.size(); ++c)
    if (Mix_Playing(static_cast<int>(c)) == 0) return static_cast<int>(c);
  // With all 31 shared channels busy, 32 grows to 64 and channel 32 is returned; the new entries
  // start without an owner.
  const int grown = static_cast<int>(channel_owner_.size()) * 2;
  Mix_AllocateChannels(grown);
  const int first_new = static_cast<int>(channel_owner_.size());
  channel_owner_.resize(static_cast<std::size_t>(grown), 0);
  return first_new;
}

void AudioDevice::Play(SourceId id) {
  SourceSlot* s = Find(id);
  if (s == nullptr) return;
  const ClipSlot* clip = FindClip(s->clip);
  if (clip == nullptr) return;
  if (s->state == State::Paused) {
    s->state = State::Playing;
    // played_before is kept, so paused time is not counted: started at 10, paused at 13 and
    // resumed at 20, the source has an elapsed time of 5 at 22.
    s->started_at = Now();
    if (mixer_open_ && OwnsChannel(*s, id.index)) Mix_Resume(s->channel);
    return;
  }
  // The state also stays Playing after a clip has run out, so this covers both a restart in
  // mid-sound and a replay.
  if (s->state == State::Playing) Stop(id);
  s->state = State::Playing;
  s->started_at = Now();
  s->played_before = 0;
  if (!mixer_open_ || clip->chunk == nullptr) return;
  const int channel = TakeChannel(id.index);
  s->channel = channel;
  channel_owner_[static_cast<std::size_t>(channel)] = id.index;
  // Volume belongs to the mixer channel, which may still carry the level of its previous user.
  ApplyVolume(*s);
  if (Mix_PlayChannel(channel, clip->chunk, s->loop ? -1 : 0) < 0) {
    log::Warning("audio: clip could not be played: {}", Mix_GetError());
    // Without an owner entry IsPlaying returns false for this source, although its state remains
    // Playing.
    channel_owner_[static_cast<std::size_t>(channel)] = 0;
    s->channel = -1;
  }
}

void AudioDevice::Pause(SourceId id) {
  SourceSlot* s = Find(id);
  if (s == nullptr || !IsPlaying(id)) return;
  // Must come before the state change, since Elapsed adds the current run only while the state is
  // Playing.
  s->played_before = Elapsed(*s);
  s->state = State::Paused;
  if (mixer_open_ && OwnsChannel(*s, id.index)) Mix_Pause(s->channel);
}

void AudioDevice::Stop(SourceId id) {
  SourceSlot* s = Find(id);
  if (s == nullptr) return;
  // Halting without the ownership check could cut off another source that has since taken the
  // channel.
  if (mixer_open_ && OwnsChannel(*s, id.index)) {
    Mix_HaltChannel(s->channel);
    channel_owner_[static_cast<std::size_t>(s->channel)] = 0;
  }
  s->channel = -1;
  s->state = State::Stopped;
  s->played_before = 0;
}

double AudioDevice::Elapsed(const SourceSlot& s) const {
  if (s.state == State::Playing) return s.played_before + (Now() - s.started_at);
  return s.played_before;
}

bool AudioDevice::IsPlaying(SourceId id) const {
  const SourceSlot* s = Find(id);
  if (s == nullptr || s->state != State::Playing) return false;
  if (mixer_open_ && FindClip(s->clip) != nullptr && FindClip(s->clip)->chunk != nullptr) {
    // The mixer knows best; a channel taken over by another source means this one ended.
    return OwnsChannel(*s, id.index) && Mix_Playing(s->channel) != 0;
  }
  // Reached when no mixer is open or the clip has no chunk: a 2 second clip started at 10 counts
  // as playing until 12, a looped one until it is paused or stopped.
  return s->loop || Elapsed(*s) < ClipLength(s->clip);
}

bool AudioDevice::IsPaused(SourceId id) const {
  const SourceSlot* s = Find(id);
  return s != nullptr && s->state == State::Paused;
}

double AudioDevice::PlaybackTime(SourceId id) const {
  const SourceSlot* s = Find(id);
  if (s == nullptr || s->state == State::Stopped) return 0;
  const double length = ClipLength(s->clip);
  const double t = Elapsed(*s);
  // Covers a missing clip as well, and keeps a zero length out of fmod.
  if (length <= 0) return 0;
  if (s->loop) return std::fmod(t, length);
  // A finished clip stays at its full length until Stop or a new Play; a looped 2 second clip
  // after 5 seconds is at 1.
  return std::min(t, length);
}

}  // namespace engine
