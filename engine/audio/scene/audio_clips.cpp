/*
 * Holds the process-wide audio device and the clip ids registered by name. When no device is set,
 * the first request builds a silent one that follows the world's unscaled clock, or stays at 0
 * without a world.
 */
#include "engine/audio/scene/audio_clips.h"

#include <map>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine::Audio {
namespace {

struct State {
  AudioDevice* device = nullptr;
  std::unique_ptr<AudioDevice> fallback;
  std::map<std::string, ClipId, std::less<>> clips;
};

State& S() {
  static State state;
  return state;
}

}  // namespace

void Use(AudioDevice* device) {
  S().device = device;
  // Ids are slots of one device and would mean other clips on the next. The device itself is not
  // owned here.
  S().clips.clear();
}

AudioDevice& Device() {
  State& s = S();
  if (s.device) return *s.device;
  if (!s.fallback) {
    AudioOptions options;
    options.silent = true;
    options.clock = [] {
      World* world = World::CurrentOrNull();
      return world ? world->Time().unscaledTime : 0.0;
    };
    s.fallback = std::make_unique<AudioDevice>(options);
  }
  return *s.fallback;
}

void RegisterClip(std::string name, ClipId clip) {
  S().clips[std::move(name)] = clip;
}

ClipId FindClip(std::string_view name) {
  auto& clips = S().clips;
  auto it = clips.find(name);
  return it == clips.end() ? ClipId{} : it->second;
}

void Reset() {
  S().clips.clear();
  S().fallback.reset();
  S().device = nullptr;
}

}  // namespace engine::Audio
