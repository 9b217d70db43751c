/*
 * Tests both clip and playing state, so a paused source with the right clip still goes through the
 * controller, which obeys the music flag.
 */
#include "game/shell/scene_music.h"

#include "game/shell/music_controller.h"

void SceneMusic::OnFirstFrame() {
  MusicController* music = MusicController::instance.Get();
  if (music == nullptr) return;
  const std::string& wanted = gameMusic ? music->musicGame : music->musicMenu;
  engine::AudioSource* source = music->myAudioSource.Get();
  if (source != nullptr && source->clip == wanted && source->IsPlaying()) return;
  if (gameMusic) {
    music->PlayGameMusic();
  } else {
    music->PlayMenuMusic();
  }
}
