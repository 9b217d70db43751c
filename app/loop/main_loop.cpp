/*
 * Runs frames on either a real or a virtual clock and checks for the end after each one.
 */
#include "app/loop/main_loop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/core/application.h"

namespace app {

long RunMainLoop(engine::World& world, const LoopOptions& options) {
  engine::Clock& clock = world.GetClock();
  const double start = clock.Now();
  long frames = 0;
  while (!engine::Application::IsQuitRequested()) {
    // A target of 0 or less counts as 1, which avoids dividing by zero.
    const double frameSeconds = 1.0 / std::max(1, engine::Application::TargetFrameRate());
    const double frameStart = clock.Now();
    if (clock.IsVirtual()) {
      if (options.beforeVirtualFrame) options.beforeVirtualFrame();
      clock.Advance(frameSeconds);
    }
    world.Frame();
    ++frames;
    // The tolerance absorbs rounding: many added steps of 1/60 may fall just short of the limit.
    if (options.seconds && clock.Now() - start >= *options.seconds - 1e-9) break;
    if (!clock.IsVirtual() && options.pace) {
      double remaining = frameStart + frameSeconds - clock.Now();
      if (remaining > 0) std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
    }
  }
  return frames;
}

}  // namespace app
