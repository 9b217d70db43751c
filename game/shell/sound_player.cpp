/*
 * LoadAndPlay starts a countdown of the clip's length, and EveryFrame runs it down and destroys
 * the object. Before that call the player stays idle.
 */
#include "game/shell/sound_player.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

void SoundPlayer::OnCreate() {
  if (Object().transform.Parent() == nullptr) GetWorld().KeepAcrossScenes(Object());
  auto* source = Object().GetComponent<engine::AudioSource>();
  audioSource = source != nullptr ? source : &Object().AddComponent<engine::AudioSource>();
}

void SoundPlayer::LoadAndPlay(const std::string& clip) {
  engine::AudioSource* source = audioSource.Get();
  if (source == nullptr) return;
  source->clip = clip;
  source->Play();
  timeToRemove = source->ClipLength();
  tryToRemove = true;
}

void SoundPlayer::EveryFrame() {
  if (!tryToRemove) return;
  timeToRemove -= GetWorld().Time().deltaTime;
  // A clip of length 0 is removed on the next frame in which scaled time moves.
  if (timeToRemove < 0) {
    tryToRemove = false;
    GetWorld().Destroy(&Object());
  }
}
