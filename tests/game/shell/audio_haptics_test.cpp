// Music, sound effects and haptics on a silent audio device that follows the world's clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/scene/audio_clips.h"
#include "game/content/sound/sounds.h"
#include "engine/core/world.h"
#include "engine/device/haptics.h"
#include "engine/prefs/prefs.h"
#include "game/shell/music_controller.h"
#include "game/shell/music_play_interface.h"
#include "game/shell/scene_music.h"
#include "game/shell/sound_player.h"
#include "game/shell/sound_playing_interface.h"
#include "game/shell/sounds_controller.h"
#include "game/shell/vibration_manager.h"

namespace {

// Runs the music, sound effect and haptics components in a world on a virtual clock, so time
// passes only when a test runs frames. The fixture empties the preferences, installs a silent
// device that reads the world's unscaled time, loads the sounds and opens scene "A". Tests then
// add the components they need, which share the installed device, the preference keys "music" and
// "sound" and the controller already present. Results are read from the music source, from the
// number of SoundPlayer components or from a recording haptics service.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    engine::AudioOptions options;
    options.silent = true;
    options.clock = [this] { return world_.Time().unscaledTime; };
    device_ = std::make_unique<engine::AudioDevice>(options);
    engine::Audio::Use(device_.get());
    game::sound::LoadGameSounds();
    world_.Scenes().Register("A", [](engine::World&) {});
    world_.Scenes().Register("B", [](engine::World&) {});
    world_.LoadSceneNow("A");
  }
  ~AudioTest() override {
    engine::Audio::Reset();
    // The static entry point must let go of the device here, because device_ is destroyed right
    // after this body.
    engine::Audio::Use(nullptr);
  }

  MusicController& AddMusic() { return world_.CreateObject("Music").AddComponent<MusicController>(); }
  SoundPlayingInterface& AddSounds() {
    world_.CreateObject("Sounds").AddComponent<SoundsController>();
    auto& front = world_.CreateObject("SoundFront").AddComponent<SoundPlayingInterface>();
    // The controller is added first and one frame then starts both components. A front end that
    // starts with no controller in the world stays silent, so the order matters.
    world_.RunFrames(1);
    return front;
  }
  size_t Players() {
    std::vector<SoundPlayer*> players;
    world_.FindAll(players);
    return players.size();
  }

  engine::VirtualClock clock_;
  engine::World world_;
  // Declared after world_ and so destroyed before it, since the device's clock callback reads
  // world_.
  std::unique_ptr<engine::AudioDevice> device_;
};

TEST_F(AudioTest, TheFirstStartSeedsBothFlagsAndStartsTheMenuMusic) {
  ASSERT_FALSE(engine::Prefs::HasKey("music"));
  MusicController& music = AddMusic();
  // No frame has run yet, so the flags are seeded and the music started while the component is
  // being added.
  EXPECT_EQ(engine::Prefs::GetInt("music"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("sound"), 1);
  EXPECT_TRUE(music.myAudioSource->IsPlaying());
  EXPECT_EQ(music.myAudioSource->clip, "MenuMusic");
}

TEST_F(AudioTest, WithTheMusicOffTheGameMusicPausesAndKeepsTheClip) {
  MusicController& music = AddMusic();
  // Written after AddMusic, because adding the controller to an empty store seeds this flag with
  // 1. The menu music is already playing, so the call below has something to pause.
  engine::Prefs::SetInt("music", 0);
  auto& front = world_.CreateObject("MusicFront").AddComponent<MusicPlayInterface>();
  front.PlayGameMusic();
  EXPECT_FALSE(music.myAudioSource->IsPlaying());
  EXPECT_EQ(music.myAudioSource->clip, "MenuMusic");
  engine::Prefs::SetInt("music", 1);
  front.PlayGameMusic();
  EXPECT_TRUE(music.myAudioSource->IsPlaying());
  EXPECT_EQ(music.myAudioSource->clip, "GameMusic");
}

TEST_F(AudioTest, ASecondMusicControllerGoesAndTheMusicPlaysOnAcrossScenes) {
  MusicController& music = AddMusic();
  world_.LoadScene("B");
  world_.RunFrames(1);
  auto& second = world_.CreateObject("Music").AddComponent<MusicController>();
  // Taken before the frame in which the duplicate goes. The Ref turns false once the object is
  // destroyed, whereas `second` would dangle.
  engine::Ref<engine::SceneObject> secondObject(second.Object());
  world_.RunFrames(1);
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(MusicController::instance.Get(), &music);
  EXPECT_TRUE(music.myAudioSource->IsPlaying());
}

TEST_F(AudioTest, EachEffectPlaysOnItsOwnPlayerThatGoesWhenTheClipEnds) {
  SoundPlayingInterface& front = AddSounds();
  front.PlaySoundCoin();
  front.PlaySoundSmash1();
  world_.RunFrames(1);
  EXPECT_EQ(Players(), 2u);
  // The device's clock ignores the time scale and moves on three seconds here. That both players
  // survive shows their removal follows scaled time, not the clip's position on the device.
  world_.SetTimeScale(0);
  world_.RunFor(3);
  EXPECT_EQ(Players(), 2u);  // the countdown stands still while the game is stopped
  world_.SetTimeScale(1);
  world_.RunFor(3);
  EXPECT_EQ(Players(), 0u);
}

TEST_F(AudioTest, WithSoundOffNoPlayerIsMade) {
  engine::Prefs::SetInt("sound", 0);
  SoundPlayingInterface& front = AddSounds();
  front.PlaySoundButtonClick();
  world_.RunFrames(1);
  EXPECT_EQ(Players(), 0u);
}

TEST_F(AudioTest, AFrontEndStartedBeforeAnyControllerPlaysNothing) {
  auto& front = world_.CreateObject("SoundFront").AddComponent<SoundPlayingInterface>();
  // This frame starts the front end with no controller present. The one added next is not picked
  // up later, even though it exists when the effect is requested.
  world_.RunFrames(1);
  world_.CreateObject("Sounds").AddComponent<SoundsController>();
  front.PlaySoundPoint();
  world_.RunFrames(1);
  EXPECT_EQ(Players(), 0u);
}

class RecordingHaptics final : public engine::HapticsService {
 public:
  void Play(engine::HapticFeedback kind) override { played.push_back(kind); }
  std::vector<engine::HapticFeedback> played;
};

TEST_F(AudioTest, EveryHapticTypeReachesItsFeedback) {
  using engine::HapticFeedback;
  const std::pair<HapticTypes, HapticFeedback> table[] = {
      {HapticTypes::Selection, HapticFeedback::Selection},
      {HapticTypes::Success, HapticFeedback::Success},
      {HapticTypes::Warning, HapticFeedback::Warning},
      {HapticTypes::Failure, HapticFeedback::Failure},
      {HapticTypes::LightImpact, HapticFeedback::LightImpact},
      {HapticTypes::MediumImpact, HapticFeedback::MediumImpact},
      {HapticTypes::HeavyImpact, HapticFeedback::HeavyImpact},
      {HapticTypes::VibrationImpact, HapticFeedback::Vibrate},
      {HapticTypes::Default, HapticFeedback::Default},
  };
  RecordingHaptics haptics;
  engine::HapticsService::Use(&haptics);
  VibrationManager& manager = VibrationManager::Get();
  for (const auto& [type, feedback] : table)
    manager.Vibration(type);
  // Removed before the ASSERT below, which can leave the test early while the static pointer still
  // refers to a local object.
  engine::HapticsService::Use(nullptr);
  ASSERT_EQ(haptics.played.size(), std::size(table));
  for (size_t i = 0; i < std::size(table); ++i)
    EXPECT_EQ(haptics.played[i], table[i].second) << i;
  // Pins the number itself: a value inserted ahead of Default would keep the mapping above intact
  // but fail here.
  EXPECT_EQ(static_cast<int>(HapticTypes::Default), 8);
}

}  // namespace

namespace {

TEST_F(AudioTest, AScreensMusicSwitchesTheLoopOnlyWhenItDiffers) {
  MusicController& music = AddMusic();
  auto& game = world_.CreateObject("GameMusic").AddComponent<SceneMusic>();
  // Set before the first frame, so the component starts with the choice already made.
  game.gameMusic = true;
  world_.RunFrames(1);
  EXPECT_EQ(music.myAudioSource->clip, "GameMusic");
  EXPECT_TRUE(music.myAudioSource->IsPlaying());
  // gameMusic keeps its default here, which selects the menu loop.
  world_.CreateObject("MenuMusic").AddComponent<SceneMusic>();
  world_.RunFrames(1);
  EXPECT_EQ(music.myAudioSource->clip, "MenuMusic");
}

}  // namespace
