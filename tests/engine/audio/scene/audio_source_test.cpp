#include "engine/audio/scene/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/scene/audio_clips.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::Reset();
    Audio::LoadGeneratedSounds();  // on the silent device that follows the world's real clock
  }
  void TearDown() override { Audio::Reset(); }
  VirtualClock clock;
  World world{clock};
};

TEST_F(AudioSourceTest, PlaysForTheClipsLengthOnTheWorldsRealClock) {
  AudioSource& source = world.CreateObject("Sounds").AddComponent<AudioSource>();
  source.clip = "Coin";
  double length = source.ClipLength();
  ASSERT_GT(length, 0.05);
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  world.SetTimeScale(0);  // sound runs on while the game is stopped
  world.RunFor(length + 0.05);
  EXPECT_FALSE(source.IsPlaying());

  source.clip = "GameMusic";
  source.loop = true;
  source.Play();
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
