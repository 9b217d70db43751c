/*
 * Optionally centres the caller's mix on zero, in place, and only then measures its loudest
 * sample, because the shift can change it.
 */
#include "engine/audio/synth/finish.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

Pcm Finish(std::vector<float>& mix, float peak, bool remove_offset) {
  if (remove_offset && !mix.empty()) {
    double sum = 0;
    for (float v : mix)
      sum += v;
    const auto mean = static_cast<float>(sum / static_cast<double>(mix.size()));
    for (float& v : mix)
      v -= mean;
  }
  float loudest = 0;
  for (float v : mix)
    loudest = std::max(loudest, std::fabs(v));
  // A loudest sample of 0.5 and a peak of 0.8 give 1.6; silence gives 0, not a division by zero.
  const float gain = loudest > 0 ? peak / loudest : 0;
  std::vector<std::int16_t> samples;
  samples.reserve(mix.size());
  for (float v : mix)
    samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v * gain, -1.0f, 1.0f) * 32767.0f)));
  return Pcm{kSampleRate, std::move(samples)};
}

}  // namespace engine::synth
