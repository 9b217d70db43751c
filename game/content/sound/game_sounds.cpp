#include "engine/audio/scene/audio_clips.h"
#include "game/content/sound/sounds.h"

#include <utility>

namespace game::sound {

void LoadGameSounds() {
  engine::AudioDevice& device = engine::Audio::Device();
  // The game's own names for the six effects, in the order of its sound table.
  constexpr const char* kEffectNames[kEffectCount] = {"ButtonClick", "Switch", "Coin",
                                                      "Point",       "Smash1", "Smash2"};
  for (int i = 0; i < kEffectCount; ++i) {
    Pcm pcm = MakeEffect(static_cast<Effect>(i));
    engine::Audio::RegisterClip(kEffectNames[i], device.CreateClip(pcm.samples, pcm.sample_rate));
  }
  for (auto [music, name] : {std::pair{Music::Menu, "MenuMusic"}, std::pair{Music::Game, "GameMusic"}}) {
    Pcm pcm = MakeMusic(music);
    engine::Audio::RegisterClip(name, device.CreateClip(pcm.samples, pcm.sample_rate));
  }
}

}  // namespace game::sound
