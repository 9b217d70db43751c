/*
 * Holds the single music source and decides from the stored flag whether it sounds. Play resumes
 * the current clip, and SwitchTo restarts with another one.
 */
#include "game/shell/music_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/data/audio_prefs.h"
#include "game/data/pref_keys.h"

bool MusicController::MusicOn() {
  // Only the value 1 counts as on.
  return engine::Prefs::GetInt(PrefKeys::Music, PrefDefaults::Music) == 1;
}

void MusicController::SaveBools() {
  SeedAudioPrefs();
}

void MusicController::OnCreate() {
  // A second controller leaves before it touches `instance` or the source, so the first one's
  // music is undisturbed.
  if (instance && instance.Get() != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  // Only a root object is kept here; one with a parent shares its parent's lifetime.
  if (Object().transform.Parent() == nullptr) GetWorld().KeepAcrossScenes(Object());
  instance = this;
  if (!myAudioSource) {
    auto* own = Object().GetComponent<engine::AudioSource>();
    myAudioSource = own != nullptr ? own : &Object().AddComponent<engine::AudioSource>();
  }
  if (engine::AudioSource* source = myAudioSource.Get()) {
    source->loop = true;
    if (source->clip.empty()) source->clip = musicMenu;
  }
  SaveBools();
  Play();
}

void MusicController::Play() {
  engine::AudioSource* source = myAudioSource.Get();
  if (source == nullptr) return;
  if (!MusicOn()) {
    source->Pause();
    return;
  }
  // A paused clip goes on from where it stopped; Play is called only if the source is still silent
  // after that.
  source->UnPause();
  if (!source->IsPlaying()) source->Play();
}

void MusicController::CheckPlay() {
  engine::AudioSource* source = myAudioSource.Get();
  if (source == nullptr) return;
  if (!MusicOn()) {
    source->Pause();
  } else if (!source->IsPlaying()) {
    Play();
  }
}

void MusicController::SwitchTo(const std::string& clip) {
  engine::AudioSource* source = myAudioSource.Get();
  if (source == nullptr) return;
  if (!MusicOn()) {
    source->Pause();
    return;
  }
  // Stopping first makes the new clip begin at its start.
  source->Stop();
  source->clip = clip;
  source->Play();
}

void MusicController::PlayGameMusic() {
  SwitchTo(musicGame);
}

void MusicController::PlayMenuMusic() {
  SwitchTo(musicMenu);
}
