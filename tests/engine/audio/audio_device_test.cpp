/*
 * Checks playback through clip and source ids in two settings. SilentAudio uses SDL's dummy driver
 * and a clock moved by hand, so positions and clip ends are exact and no test waits; MixedAudio
 * sends sound through the mixer into a file and waits in real time. In both, samples become a
 * clip, the clip is set on a source, and the source is played, paused or stopped. The driver is
 * chosen through environment variables, which must be set before the AudioDevice is constructed.
 */
#include "engine/audio/audio_device.h"

#include "engine/audio/synth/oscillators.h"
#include "engine/audio/synth/pcm.h"
#include "engine/core/log.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace engine {
namespace {

// A sine tone of `seconds` at `hz`: something audible to play, independent of the game's sounds.
synth::Pcm Tone(double seconds, float hz) {
  // The sample rate is the one a new Pcm carries, so the length is seconds times that rate. The
  // argument to Sine counts cycles, not radians: after one second it equals hz. The peak of 9000
  // stays far inside the 16-bit range.
  synth::Pcm pcm;
  pcm.samples.resize(static_cast<std::size_t>(seconds * pcm.sample_rate));
  for (std::size_t i = 0; i < pcm.samples.size(); ++i)
    pcm.samples[i] =
        static_cast<std::int16_t>(9000 * synth::Sine(hz * static_cast<double>(i) / pcm.sample_rate));
  return pcm;
}

// A hand-moved clock so playing state can be checked without waiting.
struct ManualClock {
  // Starting away from zero would expose code that takes the clock's reading itself for a playback
  // position.
  double now = 100;
  std::function<double()> Fn() {
    return [this] { return now; };
  }
};

class SilentAudio : public ::testing::Test {
 protected:
  SilentAudio() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioOptions options;
    options.clock = clock_.Fn();
    device_ = std::make_unique<AudioDevice>(options);
  }
  ~SilentAudio() override { unsetenv("SDL_AUDIODRIVER"); }

  // A clip of constant samples at 44100 per second; only its length matters to these tests.
  ClipId Seconds(double seconds) {
    const std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 44100), 1000);
    return device_->CreateClip(samples, 44100);
  }

  // Declared before device_ so that it is destroyed after it: the function given to the device
  // points back at this clock.
  ManualClock clock_;
  std::unique_ptr<AudioDevice> device_;
};

TEST(AudioDevice, WithoutASoundDeviceRunsSilentlyAndSaysSoOnce) {
  // One driver opens but makes no sound, the other does not exist; both must end in the same
  // silent mode.
  for (const char* driver : {"dummy", "no_such_driver"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    // The capture has to exist before the device, whose constructor may already log the line being
    // counted.
    LogCapture log;
    AudioDevice device;
    EXPECT_TRUE(device.Silent()) << driver;
    int lines = 0;
    for (const LogLine& line : log.Lines())
      lines += line.text.find("runs silently") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << driver;
  }
  unsetenv("SDL_AUDIODRIVER");
}

TEST_F(SilentAudio, ClipLengthFollowsSamplesAndRate) {
  EXPECT_DOUBLE_EQ(device_->ClipLength(Seconds(1.0)), 1.0);
  const std::vector<std::int16_t> half(11025, 0);
  // 11025 samples at 22050 per second last 0.5 seconds. The tolerance of 1e-4 seconds is about
  // four samples at 44100.
  EXPECT_NEAR(device_->ClipLength(device_->CreateClip(half, 22050)), 0.5, 1e-4);
  // A null id has length 0, and creating a clip from no samples gives a null id.
  EXPECT_EQ(device_->ClipLength(ClipId{}), 0);
  EXPECT_TRUE(device_->CreateClip({}, 44100).IsNull());
  const synth::Pcm coin = Tone(0.3, 880);
  EXPECT_NEAR(device_->ClipLength(device_->CreateClip(coin.samples, coin.sample_rate)), coin.Seconds(), 1e-4);
}

TEST_F(SilentAudio, PlayingEndsWhenTheClipHasPlayedThrough) {
  const SourceId source = device_->CreateSource();
  device_->SetClip(source, Seconds(1.0));
  EXPECT_FALSE(device_->IsPlaying(source));
  device_->Play(source);
  EXPECT_TRUE(device_->IsPlaying(source));
  // The two steps reach 0.99 and then 1.01 seconds, just before and just after the end of the 1
  // second clip.
  clock_.now += 0.99;
  EXPECT_TRUE(device_->IsPlaying(source));
  EXPECT_NEAR(device_->PlaybackTime(source), 0.99, 1e-9);
  clock_.now += 0.02;
  EXPECT_FALSE(device_->IsPlaying(source));
}

TEST_F(SilentAudio, LoopingKeepsPlayingUntilStopped) {
  const SourceId source = device_->CreateSource();
  device_->SetClip(source, Seconds(2.0));
  device_->SetLoop(source, true);
  device_->Play(source);
  clock_.now += 5;
  EXPECT_TRUE(device_->IsPlaying(source));
  // The position wraps at the clip's length: 5 seconds into a 2 second loop is two full rounds
  // plus 1.0. Stop then puts it back to 0.
  EXPECT_NEAR(device_->PlaybackTime(source), 1.0, 1e-9);
  device_->Stop(source);
  EXPECT_FALSE(device_->IsPlaying(source));
  EXPECT_EQ(device_->PlaybackTime(source), 0);
}

TEST_F(SilentAudio, PauseHoldsThePositionAndPlayResumes) {
  const SourceId source = device_->CreateSource();
  device_->SetClip(source, Seconds(1.0));
  device_->Play(source);
  clock_.now += 0.6;
  device_->Pause(source);
  EXPECT_FALSE(device_->IsPlaying(source));
  EXPECT_TRUE(device_->IsPaused(source));
  // Time spent paused does not count. After resuming at 0.6, another 0.3 reaches 0.9 and still
  // plays, and 0.2 more passes the 1 second end.
  clock_.now += 30;
  EXPECT_NEAR(device_->PlaybackTime(source), 0.6, 1e-9);
  device_->Play(source);  // resumes
  clock_.now += 0.3;
  EXPECT_TRUE(device_->IsPlaying(source));
  clock_.now += 0.2;
  EXPECT_FALSE(device_->IsPlaying(source));
  device_->Play(source);  // finished: starts again from the beginning
  EXPECT_TRUE(device_->IsPlaying(source));
  EXPECT_EQ(device_->PlaybackTime(source), 0);
}

TEST_F(SilentAudio, SetClipStopsAndTwoSourcesPlayAtOnce) {
  const SourceId a = device_->CreateSource();
  const SourceId b = device_->CreateSource();
  const ClipId clip = Seconds(0.5);
  device_->SetClip(a, clip);
  device_->SetClip(b, clip);
  device_->Play(a);
  device_->Play(b);
  EXPECT_TRUE(device_->IsPlaying(a));
  EXPECT_TRUE(device_->IsPlaying(b));
  // Giving a playing source a new clip stops it until Play is called again; the other source,
  // which shares the old clip, carries on.
  device_->SetClip(a, Seconds(3.0));
  EXPECT_FALSE(device_->IsPlaying(a));
  EXPECT_TRUE(device_->IsPlaying(b));
}

TEST_F(SilentAudio, DestroyedIdsStopWorking) {
  const SourceId source = device_->CreateSource();
  const ClipId clip = Seconds(1.0);
  device_->SetClip(source, clip);
  device_->Play(source);
  // Destroying a clip stops the source that was playing it, and the source can then take another
  // clip.
  device_->DestroyClip(clip);
  EXPECT_FALSE(device_->IsPlaying(source));
  EXPECT_EQ(device_->ClipLength(clip), 0);
  device_->SetClip(source, Seconds(1.0));
  device_->DestroySource(source);
  // Play on a destroyed source does nothing.
  device_->Play(source);
  EXPECT_FALSE(device_->IsPlaying(source));
  const SourceId reused = device_->CreateSource();
  // The slot is used again under a new generation, so an old id with the same index cannot reach
  // the new source.
  EXPECT_EQ(reused.index, source.index);
  EXPECT_NE(reused.generation, source.generation);
}

TEST_F(SilentAudio, MusicSourceLoopsAndSurvivesDestroy) {
  const SourceId music = device_->Music();
  ASSERT_FALSE(music.IsNull());
  // The music source is set apart from those CreateSource hands out.
  EXPECT_NE(music, device_->CreateSource());
  const synth::Pcm loop = Tone(2.0, 220);
  device_->SetClip(music, device_->CreateClip(loop.samples, loop.sample_rate));
  device_->SetLoop(music, true);
  // Volume is capped at 1, so 1.5 reads back as 1.
  device_->SetVolume(music, 1.5f);
  EXPECT_EQ(device_->Volume(music), 1.0f);
  device_->Play(music);
  device_->DestroySource(music);  // refused: the music channel always has its source
  clock_.now += loop.Seconds() * 3;
  EXPECT_TRUE(device_->IsPlaying(music));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The real mixing path, through SDL's file-writing driver (no sound hardware needed). The mixer
// runs on real time here, so the end of a clip is awaited with a short real time-out.
class MixedAudio : public ::testing::Test {
 protected:
  // The disk driver writes the mix to MixFile. The delay is the number of milliseconds it waits
  // after each buffer, and 5 keeps the tests short.
  MixedAudio() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", MixFile().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    AudioOptions options;
    options.accept_disk_driver = true;
    device_ = std::make_unique<AudioDevice>(options);
  }
  ~MixedAudio() override {
    // The device goes first, while its output file and folder still exist.
    device_.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
  }
  std::filesystem::path MixFile() const { return folder_.Path() / "mix.raw"; }

  test_support::TempFolder folder_;  // before the device: it outlives the device's writes
  std::unique_ptr<AudioDevice> device_;
};

TEST_F(MixedAudio, ClipsPlayOnMixerChannelsAndEnd) {
  ASSERT_FALSE(device_->Silent());
  const synth::Pcm click = Tone(0.08, 1200);
  const ClipId clip = device_->CreateClip(click.samples, click.sample_rate);
  // More sources than the mixer starts with channels: each still plays.
  std::vector<SourceId> sources;
  for (int i = 0; i < 40; ++i) {
    sources.push_back(device_->CreateSource());
    device_->SetClip(sources.back(), clip);
    device_->Play(sources.back());
  }
  for (SourceId s : sources)
    EXPECT_TRUE(device_->IsPlaying(s));
  device_->Stop(sources[0]);
  EXPECT_FALSE(device_->IsPlaying(sources[0]));
  device_->Pause(sources[1]);
  EXPECT_TRUE(device_->IsPaused(sources[1]));
  EXPECT_FALSE(device_->IsPlaying(sources[1]));
  // Source 2 was neither stopped nor paused, so it shows a clip ending by itself. The deadline
  // turns a clip that never ends into a failed check instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (device_->IsPlaying(sources[2]) && std::chrono::steady_clock::now() < deadline)
    SDL_Delay(5);
  EXPECT_FALSE(device_->IsPlaying(sources[2]));
  EXPECT_TRUE(device_->IsPaused(sources[1]));  // a paused source waits
  device_->Play(sources[1]);
  EXPECT_TRUE(device_->IsPlaying(sources[1]));
}

TEST_F(MixedAudio, LoopingMusicKeepsPlaying) {
  ASSERT_FALSE(device_->Silent());
  const synth::Pcm click = Tone(0.08, 1200);
  const SourceId music = device_->Music();
  device_->SetClip(music, device_->CreateClip(click.samples, click.sample_rate));
  device_->SetLoop(music, true);
  device_->Play(music);
  // Several lengths of the clip go by; a looping source is still playing.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  // 300 milliseconds is more than three times the 80 millisecond clip, so without looping the
  // source would have stopped on the way.
  while (std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(device_->IsPlaying(music));
    SDL_Delay(10);
  }
  // What the mixer wrote out is the click, not silence.
  device_.reset();
  // The device has been destroyed by now, so it no longer writes to the file being read.
  std::FILE* f = std::fopen(MixFile().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<std::int16_t> mixed(44100);
  const std::size_t got = std::fread(mixed.data(), sizeof(std::int16_t), mixed.size(), f);
  std::fclose(f);
  int loud = 0;
  // At full volume a sine with a peak of 9000 is beyond 2000 for about six samples in seven, while
  // silence never is. Requiring more than 100 such samples rules out a stray one.
  for (std::size_t i = 0; i < got; ++i)
    loud += std::abs(mixed[i]) > 2000 ? 1 : 0;
  EXPECT_GT(loud, 100);
}

}  // namespace
}  // namespace engine
