/*
 * Passes the match's sound and music requests on to two services of the scene. Effects go through
 * the sounds reference and the two music calls through music. Each call asks its Ref for the
 * target again, and when that gives null the request is silently dropped.
 */
#include "app/scenes/match_sounds_adapter.h"

#include "game/shell/music_play_interface.h"
#include "game/shell/sound_playing_interface.h"

namespace app {

void MatchSoundsAdapter::PlaySoundSwitch() {
  if (auto* s = sounds.Get()) s->PlaySoundSwitch();
}
void MatchSoundsAdapter::PlaySoundSmash1() {
  if (auto* s = sounds.Get()) s->PlaySoundSmash1();
}
void MatchSoundsAdapter::PlaySoundSmash2() {
  if (auto* s = sounds.Get()) s->PlaySoundSmash2();
}
void MatchSoundsAdapter::PlaySoundPoint() {
  if (auto* s = sounds.Get()) s->PlaySoundPoint();
}
void MatchSoundsAdapter::PlaySoundCoin() {
  if (auto* s = sounds.Get()) s->PlaySoundCoin();
}
void MatchSoundsAdapter::PlaySoundButtonClick() {
  if (auto* s = sounds.Get()) s->PlaySoundButtonClick();
}
void MatchSoundsAdapter::PlayGameMusic() {
  if (auto* m = music.Get()) m->PlayGameMusic();
}
void MatchSoundsAdapter::PlayMenuMusic() {
  if (auto* m = music.Get()) m->PlayMenuMusic();
}

}  // namespace app
