// Mono 16-bit sound in memory, as the synthesiser makes it and the audio device plays it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine::synth {

inline constexpr int kSampleRate = 44100;

struct Pcm {
  int sample_rate = kSampleRate;
  std::vector<std::int16_t> samples;

  double Seconds() const { return static_cast<double>(samples.size()) / sample_rate; }
};

// RIFF/WAVE files, 16-bit mono. Failures are logged and reported as false / nullopt.
bool WriteWav(const std::filesystem::path& path, const Pcm& pcm);
std::optional<Pcm> ReadWav(const std::filesystem::path& path);

}  // namespace engine::synth
