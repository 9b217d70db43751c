/*
 * Forwards to the shared MusicController, looked up on each call, and does nothing while there is
 * none.
 */
#include "game/shell/music_play_interface.h"

#include "game/shell/music_controller.h"

void MusicPlayInterface::UpdateState() {
  if (MusicController* music = MusicController::instance.Get()) music->Play();
}

void MusicPlayInterface::PlayGameMusic() {
  if (MusicController* music = MusicController::instance.Get()) music->PlayGameMusic();
}

void MusicPlayInterface::PlayMenuMusic() {
  if (MusicController* music = MusicController::instance.Get()) music->PlayMenuMusic();
}
