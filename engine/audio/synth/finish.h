// Turns a float mix into 16-bit samples: removes any offset and scales to a target peak.
#pragma once

#include "engine/audio/synth/pcm.h"

#include <vector>

namespace engine::synth {

// `peak` is the loudest sample as a fraction of full scale (below 1, so nothing clips).
Pcm Finish(std::vector<float>& mix, float peak, bool remove_offset);

}  // namespace engine::synth
