/*
 * Checks that an audio source plays a clip for that clip's length on unscaled time, obeys loop,
 * pause and stop, and stays silent for an unregistered name. The fixture resets the shared Audio
 * state, then registers the clips under the names the sources look up. Tests drive a source by
 * setting its clip, calling Play and running the world forward.
 */
#include "engine/audio/scene/audio_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/audio/scene/audio_clips.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::Reset();
    // Two clips on the silent device that follows the world's real clock.
    AudioDevice& device = Audio::Device();
    Audio::RegisterClip("Blip", device.CreateClip(std::vector<std::int16_t>(4410, 8000), 44100));   // 0.1 s
    Audio::RegisterClip("Loop", device.CreateClip(std::vector<std::int16_t>(22050, 3000), 44100));  // 0.5 s
  }
  void TearDown() override { Audio::Reset(); }
  VirtualClock clock;
  World world{clock};
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthOnTheWorldsRealClock) {
  AudioSource& source = world.CreateObject("Sounds").AddComponent<AudioSource>();
  source.clip = "Blip";
  double length = source.ClipLength();
  ASSERT_GT(length, 0.05);
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  world.SetTimeScale(0);  // sound runs on while the game is stopped
  // The margin takes the clock from 0 to 0.15 s, past the end of a 0.1 s clip.
  world.RunFor(length + 0.05);
  EXPECT_FALSE(source.IsPlaying());

  source.clip = "Loop";
  source.loop = true;
  source.Play();
  // That is 0.75 s into a 0.5 s clip, so a source that ignored loop would already have stopped.
  world.RunFor(source.ClipLength() * 1.5);
  EXPECT_TRUE(source.IsPlaying());
  source.Pause();
  EXPECT_FALSE(source.IsPlaying());
  source.UnPause();
  EXPECT_TRUE(source.IsPlaying());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, UnknownClipsAreLoggedAndSilent) {
  LogCapture captured;
  AudioSource& source = world.CreateObject("Sounds").AddComponent<AudioSource>();
  source.clip = "Nope";
  source.Play();
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.ClipLength(), 0);
  EXPECT_TRUE(captured.Contains(LogLevel::Warning, "\"Nope\""));
}

}  // namespace
}  // namespace engine
