// First-run defaults of the audio switches.
#pragma once

// When "music" has never been stored, stores 1 for both "music" and "sound"; once it exists,
// touches neither (a player who turned the music off keeps it off).
void SeedAudioPrefs();
