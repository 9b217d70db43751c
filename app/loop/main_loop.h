// Drives the world's frames until the app quits or the time limit passes.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/world.h"

namespace app {

struct LoopOptions {
  // Quit once the world's clock (real time, or virtual time with --fast) has run this long. Real,
  // not scaled, time: a paused game (time scale 0) still ends.
  std::optional<double> seconds;
  // Pace to the target frame rate by sleeping (a real clock); off for virtual clocks.
  bool pace = true;
  // With a virtual clock, runs before each frame (the app waits there for network answers, so
  // they take no virtual time).
  std::function<void()> beforeVirtualFrame;
};

// Returns the number of frames run.
long RunMainLoop(engine::World& world, const LoopOptions& options);

}  // namespace app
