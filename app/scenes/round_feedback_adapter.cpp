/*
 * Passes the round's feedback requests on to app-wide services. Effects and music go through two
 * Refs, and a request is dropped when its Ref gives null. Haptics need no reference, as they go to
 * the shared VibrationManager.
 */
#include "app/scenes/round_feedback_adapter.h"

#include "game/shell/music_play_interface.h"
#include "game/shell/sound_playing_interface.h"
#include "game/shell/vibration_manager.h"

namespace app {

void RoundFeedbackAdapter::PlaySoundSwitch() {
  if (auto* s = sounds.Get()) s->PlaySoundSwitch();
}
void RoundFeedbackAdapter::PlaySoundSmash1() {
  if (auto* s = sounds.Get()) s->PlaySoundSmash1();
}
void RoundFeedbackAdapter::PlaySoundSmash2() {
  if (auto* s = sounds.Get()) s->PlaySoundSmash2();
}
void RoundFeedbackAdapter::PlaySoundPoint() {
  if (auto* s = sounds.Get()) s->PlaySoundPoint();
}
void RoundFeedbackAdapter::PlaySoundButtonClick() {
  if (auto* s = sounds.Get()) s->PlaySoundButtonClick();
}
void RoundFeedbackAdapter::PlayGameMusic() {
  if (auto* m = music.Get()) m->PlayGameMusic();
}
void RoundFeedbackAdapter::PlayMenuMusic() {
  if (auto* m = music.Get()) m->PlayMenuMusic();
}
// Translates the round's own haptic type into the shell's HapticTypes, keeping the two enums
// independent. There is no default case, so a new RoundHaptic value does nothing until it gets a
// case here.
void RoundFeedbackAdapter::Vibration(game::RoundHaptic type) {
  switch (type) {
    case game::RoundHaptic::Success:
      VibrationManager::Get().Vibration(HapticTypes::Success);
      break;
    case game::RoundHaptic::Warning:
      VibrationManager::Get().Vibration(HapticTypes::Warning);
      break;
    case game::RoundHaptic::VibrationImpact:
      VibrationManager::Get().Vibration(HapticTypes::VibrationImpact);
      break;
  }
}

}  // namespace app
