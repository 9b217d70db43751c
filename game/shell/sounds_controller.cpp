/*
 * Play turns a SoundName into a clip name and hands it to a player object, reused if an idle one
 * exists and instantiated otherwise.
 */
#include "game/shell/sounds_controller.h"

#include "engine/audio/scene/audio_source.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/data/pref_keys.h"
#include "game/shell/sound_player.h"

engine::Template SoundsController::DefaultSoundPlayer() {
  return engine::Template("SoundPlayer", [](engine::SceneObject& root) {
    // Added before the SoundPlayer so that its OnCreate can find this source instead of adding
    // another.
    root.AddComponent<engine::AudioSource>();
    root.AddComponent<SoundPlayer>();
  });
}

void SoundsController::OnCreate() {
  if (instance && instance.Get() != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  if (Object().transform.Parent() == nullptr) GetWorld().KeepAcrossScenes(Object());
  instance = this;
}

void SoundsController::Play(SoundName soundName) {
  // Checked before a player is taken, so a muted effect creates no object.
  if (engine::Prefs::GetInt(PrefKeys::Sound, PrefDefaults::Sound) != 1) return;
  engine::SceneObject& object = GetObjectFromPoolSound();
  const auto index = static_cast<std::size_t>(soundName);
  if (auto* player = object.GetComponent<SoundPlayer>())
    player->LoadAndPlay(index < clipsToPlay.size() ? clipsToPlay[index] : std::string());
}

engine::SceneObject& SoundsController::GetObjectFromPoolSound() {
  // Handles whose object has been destroyed are dropped on the way: with a live entry under a dead
  // one, the dead one is popped and the live one returned.
  while (!objectPoolingSound.empty()) {
    engine::Ref<engine::SceneObject> idle = objectPoolingSound.back();
    objectPoolingSound.pop_back();
    if (engine::SceneObject* object = idle.Get()) {
      object->SetActive(true);
      return *object;
    }
  }
  return GetWorld().Instantiate(soundPlayer);
}

// The caller must be done with the object and add it once; a double entry would be handed out
// twice.
void SoundsController::AddObjectToPoolSound(engine::SceneObject& object) {
  object.SetActive(false);
  objectPoolingSound.emplace_back(&object);
}
