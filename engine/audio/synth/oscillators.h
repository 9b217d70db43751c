// Building blocks of the chiptune voice: band-limited-enough oscillators, a noise source, an
// envelope and a float mixing buffer that can wrap around (for seamless loops).
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace engine::synth {

inline constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

inline float MidiToHz(float note) {
  return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// Oscillators take a phase in cycles (0..1 repeating).
inline float Sine(double phase) {
  return std::sin(kTau * static_cast<float>(phase - std::floor(phase)));
}
inline float Square(double phase, float duty = 0.5f) {
  return (phase - std::floor(phase)) < duty ? 1.0f : -1.0f;
}
inline float Triangle(double phase) {
  const float p = static_cast<float>(phase - std::floor(phase));
  return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
}

// Deterministic white noise (a 32-bit linear feedback shift register).
class Noise {
 public:
  explicit Noise(std::uint32_t seed = 0xace1u) : state_(seed) {}
  float Next() {
    const std::uint32_t bit = ((state_ >> 0) ^ (state_ >> 2) ^ (state_ >> 6) ^ (state_ >> 7)) & 1u;
    state_ = (state_ >> 1) | (bit << 31);
    return static_cast<float>(state_ & 0xffff) / 32768.0f - 1.0f;
  }

 private:
  std::uint32_t state_;
};

// Attack, decay to a sustain level, release after `hold` seconds.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.08f;
  float sustain = 0.6f;
  float release = 0.08f;

  float At(float t, float hold) const {
    if (t < 0) return 0;
    float level;
    if (t < attack) {
      level = t / attack;
    } else if (t < attack + decay) {
      level = 1 - (1 - sustain) * (t - attack) / decay;
    } else {
      level = sustain;
    }
    if (t > hold) level *= std::max(0.0f, 1 - (t - hold) / release);
    return level;
  }
  float Length(float hold) const { return hold + release; }
};

// Float mixing buffer. With `wrap` set, writes past the end land at the start, so a loop's
// tails continue seamlessly into its beginning.
class MixBuffer {
 public:
  MixBuffer(std::size_t length, bool wrap) : data_(length, 0.0f), wrap_(wrap) {}
  void Add(std::int64_t index, float value) {
    const auto n = static_cast<std::int64_t>(data_.size());
    if (wrap_) {
      index %= n;
      if (index < 0) index += n;
    } else if (index < 0 || index >= n) {
      return;
    }
    data_[static_cast<std::size_t>(index)] += value;
  }
  std::size_t Size() const { return data_.size(); }
  std::vector<float>& Data() { return data_; }

 private:
  std::vector<float> data_;
  bool wrap_;
};

}  // namespace engine::synth
