/*
 * Measures the generated game sounds for loudness, length, fade-out, loop seam and repeatability,
 * then checks their round trip through WAV files and the cache. Most tests render a sound with
 * MakeEffect or MakeMusic, and Measure reduces it to levels that are held against limits. The last
 * test goes through an audio device instead: LoadGameSounds fills an empty cache folder, and a
 * second load must use what the files then hold.
 */
#include "game/content/sound/sounds.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/scene/audio_clips.h"
#include "engine/core/generated_cache.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace game::sound {
namespace {

// peak is in raw 16-bit sample units, up to 32768, while rms is a fraction of full scale from 0 to
// 1.
struct Levels {
  int peak = 0;
  double rms = 0;
};

Levels Measure(const Pcm& pcm) {
  Levels levels;
  double sum = 0;
  for (std::int16_t s : pcm.samples) {
    // Widened to int before abs, because 32768, the magnitude of the lowest sample, does not fit
    // in 16 bits.
    levels.peak = std::max(levels.peak, std::abs(static_cast<int>(s)));
    sum += static_cast<double>(s) * s;
  }
  // An empty buffer gives 0 instead of a division by zero. A steady level of 16384 gives 0.5.
  levels.rms = pcm.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.samples.size())) / 32768.0;
  return levels;
}

constexpr Effect kEffects[] = {Effect::ButtonClick, Effect::Switch, Effect::Coin,
                               Effect::Point,       Effect::Smash1, Effect::Smash2};

TEST(Effects, AreShortAudibleAndNeverClip) {
  for (Effect effect : kEffects) {
    const Pcm pcm = MakeEffect(effect);
    const Levels levels = Measure(pcm);
    EXPECT_EQ(pcm.sample_rate, kSampleRate);
    EXPECT_GT(pcm.Seconds(), 0.03) << Name(effect);
    EXPECT_LT(pcm.Seconds(), 1.0) << Name(effect);
    // Samples end at 32767, so a peak below 32000 shows that the sound was not cut off at the
    // limit.
    EXPECT_LT(levels.peak, 32000) << Name(effect);
    EXPECT_GT(levels.peak, 12000) << Name(effect);
    EXPECT_GT(levels.rms, 0.02) << Name(effect);
    // No click at the end: the last samples have faded out.
    for (std::size_t i = pcm.samples.size() - 16; i < pcm.samples.size(); ++i)
      ASSERT_LT(std::abs(static_cast<int>(pcm.samples[i])), 400) << Name(effect) << " sample " << i;
  }
}

// Smash2 has to be the longest and ButtonClick the shortest, though a tie would pass. The lengths
// are compared exactly, which needs each render of an effect to have the same length.
TEST(Effects, DeathIsTheLongestAndClickTheShortest) {
  double longest = 0;
  double shortest = 1e9;
  for (Effect effect : kEffects) {
    longest = std::max(longest, MakeEffect(effect).Seconds());
    shortest = std::min(shortest, MakeEffect(effect).Seconds());
  }
  EXPECT_EQ(MakeEffect(Effect::Smash2).Seconds(), longest);
  EXPECT_EQ(MakeEffect(Effect::ButtonClick).Seconds(), shortest);
}

TEST(Music, LoopsAreEightToSixteenSecondsWithoutASeam) {
  for (Music music : {Music::Menu, Music::Game}) {
    const Pcm pcm = MakeMusic(music);
    const Levels levels = Measure(pcm);
    EXPECT_GE(pcm.Seconds(), 8.0) << Name(music);
    EXPECT_LE(pcm.Seconds(), 16.0) << Name(music);
    EXPECT_LT(levels.peak, 32000) << Name(music);
    EXPECT_GT(levels.rms, 0.08) << Name(music);
    // The jump from the last sample to the first is no bigger than the signal's own steps.
    std::vector<int> steps;
    for (std::size_t i = 1; i < pcm.samples.size(); ++i)
      steps.push_back(std::abs(pcm.samples[i] - pcm.samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The step 99.9% of the way up the sorted list: index 399600 of 400000. Using this and not the
    // maximum keeps a few rare jumps from loosening the limit on the seam.
    const int large_step = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(pcm.samples.front() - pcm.samples.back()), large_step) << Name(music);
    // Something sounds in every second of the loop.
    for (std::size_t start = 0; start + kSampleRate <= pcm.samples.size(); start += kSampleRate) {
      // Holds one whole second; a shorter remainder at the end of the loop is not measured. The
      // sample rate can be left alone because Measure reads only the samples.
      Pcm second;
      second.samples.assign(pcm.samples.begin() + static_cast<long>(start),
                            pcm.samples.begin() + static_cast<long>(start + kSampleRate));
      // The floor is lower than the 0.08 asked of the whole loop, so quiet passages pass but a
      // silent second fails.
      EXPECT_GT(Measure(second).rms, 0.03) << Name(music) << " at " << start / kSampleRate << " s";
    }
  }
}

TEST(Music, MenuAndGameDifferAndRenderTheSameEveryTime) {
  const Pcm menu = MakeMusic(Music::Menu);
  const Pcm game = MakeMusic(Music::Game);
  // Different lengths are enough to show that these are two pieces.
  EXPECT_NE(menu.samples.size(), game.samples.size());
  // A second render must match sample for sample, so nothing random or left over from an earlier
  // render may enter it.
  EXPECT_EQ(MakeMusic(Music::Menu).samples, menu.samples);
  EXPECT_EQ(MakeEffect(Effect::Smash1).samples, MakeEffect(Effect::Smash1).samples);
}

TEST(Wav, EverySoundIsWrittenAndReadsBackUnchanged) {
  // Goes to the preview folder and not a temporary one, so the files are still there to listen to
  // after the run.
  const std::filesystem::path dir = std::filesystem::path(SWITCHBACK_PREVIEW_DIR) / "sounds";
  std::vector<std::pair<std::string_view, Pcm>> sounds;
  for (Effect effect : kEffects)
    sounds.emplace_back(Name(effect), MakeEffect(effect));
  for (Music music : {Music::Menu, Music::Game})
    sounds.emplace_back(Name(music), MakeMusic(music));
  for (const auto& [name, pcm] : sounds) {
    const auto path = dir / (std::string(name) + ".wav");
    ASSERT_TRUE(WriteWav(path, pcm)) << name;
    // A 44-byte header and 2 bytes per mono sample: 1000 samples make 2044 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 44 + pcm.samples.size() * 2) << name;
    const auto back = ReadWav(path);
    ASSERT_TRUE(back.has_value()) << name;
    EXPECT_EQ(back->sample_rate, pcm.sample_rate);
    EXPECT_EQ(back->samples, pcm.samples) << name;
  }
}

TEST(Wav, RejectsWhatIsNotMonoPcm) {
  const test_support::TempFolder folder;
  const auto path = folder.Path() / "not_a.wav";
  {
    // These 16 bytes carry the RIFF and WAVE tags but no format or sample data, so the tags alone
    // must not be accepted. The file is closed before the read so that the buffered text has
    // reached it.
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    std::fputs("RIFF....WAVEjunk", f);
    std::fclose(f);
  }
  EXPECT_FALSE(ReadWav(path).has_value());
}

// The sounds made once per build and read back at later starts: a kept file is what plays.
TEST(GameSounds, AreKeptInTheCacheAndReadBackFromIt) {
  const test_support::TempFolder folder;
  const engine::GeneratedCache cache(folder.Path());
  engine::AudioOptions options;
  options.silent = true;
  engine::AudioDevice device(options);
  engine::Audio::Use(&device);
  LoadGameSounds(&cache);
  const double menu = device.ClipLength(engine::Audio::FindClip("MenuMusic"));
  EXPECT_NEAR(menu, MakeMusic(Music::Menu).Seconds(), 0.01);
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    EXPECT_EQ(entry.path().extension(), ".wav");
    ++kept;
  }
  // One file for each effect plus the two music loops.
  EXPECT_EQ(kept, kEffectCount + 2);
  // A kept file is read, not made again: one second of silence in place of the menu loop.
  Pcm second;
  // The real menu loop lasts at least 8 s, so a length of one second can only come from this file.
  second.samples.assign(kSampleRate, 0);
  ASSERT_TRUE(WriteWav(cache.FileFor("sound-MenuMusic", ".wav"), second));
  engine::Audio::Use(&device);  // a fresh start's clip names
  LoadGameSounds(&cache);
  EXPECT_NEAR(device.ClipLength(engine::Audio::FindClip("MenuMusic")), 1.0, 0.01);
  // Only the menu file was replaced, so the game loop must keep its full length.
  EXPECT_NEAR(device.ClipLength(engine::Audio::FindClip("GameMusic")), MakeMusic(Music::Game).Seconds(),
              0.01);
  // The device is local to this test, so Audio has to let go of it before it is destroyed.
  engine::Audio::Reset();
  engine::Audio::Use(nullptr);
}

}  // namespace
}  // namespace game::sound
