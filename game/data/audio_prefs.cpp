/*
 * Seeds both audio switches once, using the stored music key as the first-run marker.
 */
#include "game/data/audio_prefs.h"

#include "engine/prefs/prefs.h"
#include "game/data/pref_keys.h"

void SeedAudioPrefs() {
  if (engine::Prefs::HasKey(PrefKeys::Music)) return;
  engine::Prefs::SetInt(PrefKeys::Music, PrefDefaults::Music);
  engine::Prefs::SetInt(PrefKeys::Sound, PrefDefaults::Sound);
}
