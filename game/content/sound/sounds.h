// The game's generated sounds: six short effects and two music loops, all made from simple
// oscillators and envelopes. Deterministic: the same samples on every run.
#pragma once

#include "engine/audio/synth/finish.h"
#include "engine/audio/synth/oscillators.h"
#include "engine/audio/synth/pcm.h"

#include <string_view>

namespace game::sound {

using namespace engine::synth;  // NOLINT(google-build-using-namespace): the game's sounds are made with the
                                // engine's synth

// In the order of the game's sound names (ButtonClick = 0 ... Smash2 = 5).
enum class Effect { ButtonClick, Switch, Coin, Point, Smash1, Smash2 };
inline constexpr int kEffectCount = 6;

enum class Music { Menu, Game };

Pcm MakeEffect(Effect effect);
// A loop: its last sample flows into its first.
Pcm MakeMusic(Music music);

std::string_view Name(Effect effect);
std::string_view Name(Music music);

}  // namespace game::sound

namespace engine {
class GeneratedCache;
}

namespace game::sound {

// Makes the game's effects ("ButtonClick", "Switch", "Coin", "Point", "Smash1", "Smash2") and
// music loops ("MenuMusic", "GameMusic") on the current audio device, under those names. With a
// cache, each is read from it when this build made it before, else made and kept there.
void LoadGameSounds(const engine::GeneratedCache* cache = nullptr);

}  // namespace game::sound
