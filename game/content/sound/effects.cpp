// The six effects. Each is a few voices with fast envelopes, kept short so they never pile up.
#include "engine/audio/synth/finish.h"
#include "engine/audio/synth/oscillators.h"
#include "game/content/sound/sounds.h"

#include <algorithm>
#include <cmath>

namespace game::sound {
namespace {

// Synthesises each sound effect as samples in memory. An effect starts with a silent buffer, adds
// tones with Glide and noise with NoiseBurst, then passes the mix to Finish, which returns the
// Pcm. The voices share nothing but that buffer and add to it, so their order does not matter, but
// all must be in before Finish. Times are in seconds and are turned into sample counts with this
// rate.
constexpr float kRate = static_cast<float>(kSampleRate);

// The buffer's length is the length of the mix, because the voices never extend it: they stop at
// its end and lose what would follow.
std::vector<float> Silence(float seconds) {
  return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f);
}

// A tone whose pitch glides exponentially from `from_hz` to `to_hz`, starting at `start` seconds.
template <class Wave>
void Glide(std::vector<float>& out, float start, float length, float from_hz, float to_hz, float gain,
           float decay, const Wave& wave) {
  // Phase counts cycles and is summed sample by sample, so the wave stays continuous while its
  // pitch moves. Computing it from the time and the current pitch would bend the glide.
  double phase = 0;
  const auto first = static_cast<std::size_t>(start * kRate);
  const auto count = static_cast<std::size_t>(length * kRate);
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Equal times give equal pitch ratios: going from 1800 to 900 Hz, the halfway pitch is about
    // 1273 Hz. Both ends must be above zero, and equal ends hold a steady note.
    const float hz = from_hz * std::pow(to_hz / from_hz, t / length);
    phase += hz / kRate;
    // Short ramps of 2 ms in and 4 ms out stop the voice from starting or ending on a jump, which
    // would be heard as a click.
    const float attack = std::min(1.0f, t / 0.002f);
    const float tail = std::min(1.0f, (length - t) / 0.004f);
    // `decay` is a time constant: after that many seconds the exponential factor is down to about
    // 37%.
    out[first + i] += wave(phase) * gain * attack * tail * std::exp(-t / decay);
  }
}

// Noise through a one-pole low-pass whose cut-off falls over time: crunch and rumble.
void NoiseBurst(std::vector<float>& out, float start, float length, float bright, float dark, float gain,
                float decay, std::uint32_t seed) {
  Noise noise(seed);
  float state = 0;
  const auto first = static_cast<std::size_t>(start * kRate);
  const auto count = static_cast<std::size_t>(length * kRate);
  for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float cutoff = bright + (dark - bright) * std::min(1.0f, t / length);
    // This turns the cut-off frequency into a smoothing step between 0 and 1. A high cut-off
    // follows the noise closely and sounds bright, and a low one lags behind and leaves the
    // rumble.
    const float k = 1 - std::exp(-kTau * cutoff / kRate);
    state += k * (noise.Next() - state);
    const float attack = std::min(1.0f, t / 0.001f);
    const float tail = std::min(1.0f, (length - t) / 0.005f);
    out[first + i] += state * gain * attack * tail * std::exp(-t / decay);
  }
}

// Fixes the duty so that the square wave can be passed to Glide, which calls its wave with the
// phase alone. The value is copied into the lambda, so it outlives this call.
auto Pulse(float duty) {
  return [duty](double p) { return Square(p, duty); };
}

Pcm ButtonClick() {
  auto out = Silence(0.06f);
  Glide(out, 0, 0.05f, 1800, 900, 0.6f, 0.012f, [](double p) { return Sine(p); });
  Glide(out, 0, 0.03f, 900, 700, 0.25f, 0.008f, Pulse(0.5f));
  NoiseBurst(out, 0, 0.01f, 9000, 4000, 0.25f, 0.003f, 7);
  return Finish(out, 0.55f, false);
}

Pcm Switch() {
  auto out = Silence(0.12f);
  Glide(out, 0, 0.11f, 480, 1020, 0.5f, 0.05f, Pulse(0.25f));
  // The triangle starts and ends at half the pulse's pitch, so it stays exactly one octave below
  // through the whole glide.
  Glide(out, 0, 0.11f, 240, 510, 0.3f, 0.05f, [](double p) { return Triangle(p); });
  return Finish(out, 0.6f, false);
}

Pcm Coin() {
  auto out = Silence(0.36f);
  const float b5 = MidiToHz(83);
  const float e6 = MidiToHz(88);
  Glide(out, 0, 0.07f, b5, b5, 0.45f, 0.2f, Pulse(0.5f));
  // The second note starts at 0.07 s, just as the first ends, and runs to 0.35 s, inside the 0.36
  // s buffer.
  Glide(out, 0.07f, 0.28f, e6, e6, 0.45f, 0.1f, Pulse(0.5f));
  Glide(out, 0.07f, 0.28f, e6 / 2, e6 / 2, 0.3f, 0.12f, [](double p) { return Triangle(p); });
  return Finish(out, 0.7f, false);
}

Pcm Point() {
  auto out = Silence(0.55f);
  const float notes[4] = {72, 76, 79, 84};  // C E G C, rising
  for (int i = 0; i < 4; ++i) {
    const float hz = MidiToHz(notes[i]);
    const float start = 0.06f * static_cast<float>(i);
    // Notes start 0.06 s apart but last 0.12 s, so neighbours overlap. The last starts at 0.18 s
    // and rings until 0.54 s, just within the 0.55 s buffer.
    const float length = i == 3 ? 0.36f : 0.12f;
    Glide(out, start, length, hz, hz, 0.4f, i == 3 ? 0.16f : 0.06f, Pulse(0.25f));
    Glide(out, start, length, hz * 2, hz * 2, 0.12f, 0.05f, [](double p) { return Sine(p); });
  }
  // A soft echo of the last note.
  const float top = MidiToHz(84);
  // The echo enters 0.14 s after the last note begins, at less than a third of its gain.
  Glide(out, 0.32f, 0.2f, top, top, 0.12f, 0.08f, Pulse(0.25f));
  return Finish(out, 0.7f, false);
}

Pcm Smash1() {
  auto out = Silence(0.26f);
  // The noise closes from bright to dull while the tones below drop in pitch, and together they
  // make the impact.
  NoiseBurst(out, 0, 0.24f, 7000, 600, 0.9f, 0.06f, 11);
  Glide(out, 0, 0.2f, 320, 70, 0.6f, 0.07f, Pulse(0.5f));
  Glide(out, 0, 0.12f, 1200, 300, 0.2f, 0.03f, [](double p) { return Triangle(p); });
  return Finish(out, 0.8f, true);
}

Pcm Smash2() {
  auto out = Silence(0.8f);
  // Longer decays and a darker final cut-off than in Smash1 make this the heavier hit.
  NoiseBurst(out, 0, 0.75f, 5000, 180, 1.0f, 0.22f, 23);
  Glide(out, 0, 0.6f, 440, 50, 0.55f, 0.25f, [](double p) { return Triangle(p); });
  Glide(out, 0, 0.35f, 120, 40, 0.7f, 0.12f, [](double p) { return Sine(p); });
  Glide(out, 0.02f, 0.3f, 660, 110, 0.15f, 0.1f, Pulse(0.125f));
  return Finish(out, 0.85f, true);
}

}  // namespace

// The effect is synthesised anew on each call and nothing is cached here.
Pcm MakeEffect(Effect effect) {
  switch (effect) {
    case Effect::ButtonClick:
      return ButtonClick();
    case Effect::Switch:
      return Switch();
    case Effect::Coin:
      return Coin();
    case Effect::Point:
      return Point();
    case Effect::Smash1:
      return Smash1();
    case Effect::Smash2:
      return Smash2();
  }
  // Reached only by a value outside the listed effects, which yields a default Pcm.
  return {};
}

// The views point to string literals, so they stay valid for the whole run. A new effect needs a
// case both here and in MakeEffect.
std::string_view Name(Effect effect) {
  switch (effect) {
    case Effect::ButtonClick:
      return "button_click";
    case Effect::Switch:
      return "switch";
    case Effect::Coin:
      return "coin";
    case Effect::Point:
      return "point";
    case Effect::Smash1:
      return "smash1";
    case Effect::Smash2:
      return "smash2";
  }
  return "";
}

}  // namespace game::sound
