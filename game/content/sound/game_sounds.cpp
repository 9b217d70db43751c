/*
 * Turns each of the game's effects and music loops into a clip on the current audio device. Kept
 * supplies the samples, from a cached WAV file or freshly made. The clip is then registered under
 * the same name that keys the cache file.
 */
#include "engine/audio/scene/audio_clips.h"
#include "engine/core/generated_cache.h"
#include "game/content/sound/sounds.h"

#include <string>
#include <utility>

namespace game::sound {

namespace {

template <class Make>
Pcm Kept(const engine::GeneratedCache* cache, std::string_view name, Make make) {
  if (!cache) return make();
  const std::filesystem::path file = cache->FileFor("sound-" + std::string(name), ".wav");
  if (std::filesystem::exists(file)) {
    // A file that exists but can't be read as WAV falls through, so the sound is made again and
    // stored anew.
    if (std::optional<Pcm> kept = ReadWav(file)) return std::move(*kept);
  }
  Pcm pcm = make();
  cache->Store(file, [&pcm](const std::filesystem::path& partial) { return WriteWav(partial, pcm); });
  return pcm;
}

}  // namespace

void LoadGameSounds(const engine::GeneratedCache* cache) {
  engine::AudioDevice& device = engine::Audio::Device();
  // The game's own names for the six effects, in the order of its sound table.
  constexpr const char* kEffectNames[kEffectCount] = {"ButtonClick", "Switch", "Coin",
                                                      "Point",       "Smash1", "Smash2"};
  // The index doubles as the Effect value, so names must keep the enum's order: 2 is "Coin" and
  // Effect::Coin.
  for (int i = 0; i < kEffectCount; ++i) {
    const auto effect = static_cast<Effect>(i);
    Pcm pcm = Kept(cache, kEffectNames[i], [effect] { return MakeEffect(effect); });
    engine::Audio::RegisterClip(kEffectNames[i], device.CreateClip(pcm.samples, pcm.sample_rate));
  }
  for (auto [music, name] : {std::pair{Music::Menu, "MenuMusic"}, std::pair{Music::Game, "GameMusic"}}) {
    Pcm pcm = Kept(cache, name, [music = music] { return MakeMusic(music); });
    engine::Audio::RegisterClip(name, device.CreateClip(pcm.samples, pcm.sample_rate));
  }
}

}  // namespace game::sound
