// The sounds a run knows by name (the game registers its clips at start) and the audio device
// they play on. The app installs its device; without one a silent device on the world's real
// clock is made on first use, so components behave the same in tests.
#pragma once

#include <string>
#include <string_view>

#include "engine/audio/audio_device.h"

namespace engine::Audio {

void Use(AudioDevice* device);
AudioDevice& Device();

void RegisterClip(std::string name, ClipId clip);
// A null id when the name is unknown.
ClipId FindClip(std::string_view name);
// Forgets every clip and the fallback device (between tests, at shutdown).
void Reset();

}  // namespace engine::Audio
