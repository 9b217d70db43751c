// `switchback --replay FILE`: plays a recorded round again, on screen (paced as it was played) or,
// with --fast, headless as fast as it goes; prints the `replay:` line and returns 0 when it reaches
// the recorded score and final state, 1 naming the first frame where it went another way (or why
// it cannot be played: another build, another tuning, not a replay).
#pragma once

#include "app/cli/options.h"
#include "app/paths/app_paths.h"

namespace app {

int PlayReplayFile(const AppOptions& options, const AppPaths& paths);

}  // namespace app
