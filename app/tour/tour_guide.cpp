/*
 * Runs the stops as a small state machine, advanced by the world's frame-start hook. Step enters a
 * stop, waits over later frames until it is ready and settled, captures it and calls Next.
 * entered_ and readyAt_ hold the phase of the current stop. After the last stop, Next prints the
 * totals and asks the application to quit.
 */
#include "app/tour/tour_guide.h"

#include <cstdio>
#include <system_error>

#include "app/presentation/presenter.h"
#include "engine/core/application.h"
#include "engine/core/log.h"

namespace app {

TourStop SceneStop(std::string name, std::string scene) {
  TourStop stop;
  stop.name = std::move(name);
  // The lambdas copy the scene name because they run long after this call returns.
  stop.enter = [scene](engine::World& world) { world.LoadScene(scene); };
  stop.ready = [scene](engine::World& world) { return world.ActiveScene().Name() == scene; };
  stop.settle = 1;
  return stop;
}

TourGuide::TourGuide(engine::World& world, Presenter& presenter, std::filesystem::path folder,
                     std::vector<TourStop> stops)
    : world_(world), presenter_(presenter), folder_(std::move(folder)), stops_(std::move(stops)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  hook_ = world_.AddFrameStartHook([this] { Step(); });
}

TourGuide::~TourGuide() {
  // The hook captures this, so it must not outlive the guide.
  world_.RemoveFrameStartHook(hook_);
}

void TourGuide::Step() {
  if (current_ >= stops_.size()) return;
  const TourStop& stop = stops_[current_];
  // The tour keeps to the game's own clock without its time scale: a paused game still tours.
  const double now = world_.Time().unscaledTime;
  if (!entered_) {
    entered_ = true;
    enteredAt_ = now;
    // Negative means not ready yet; once set, ready is not asked again for this stop.
    readyAt_ = -1;
    if (stop.enter) stop.enter(world_);
    return;
  }
  if (readyAt_ < 0) {
    if (!stop.ready || stop.ready(world_)) {
      readyAt_ = now;
    } else if (now - enteredAt_ > stop.limit) {
      engine::log::Warning("tour: {} did not come up within {} s; skipped", stop.name, stop.limit);
      ++skipped_;
      Next();
      return;
    }
  }
  // The tiny tolerance absorbs rounding: with settle 0.5, a wait of 0.4999999999 counts as done.
  if (readyAt_ < 0 || now - readyAt_ + 1e-9 < stop.settle) return;
  const std::filesystem::path file = folder_ / (stop.name + ".png");
  if (presenter_.CaptureNow(file)) {
    ++written_;
    engine::log::Info("tour: {}", file.string());
  } else {
    ++skipped_;
    engine::log::Error("tour: {} could not be written", file.string());
  }
  if (stop.leave) stop.leave(world_);
  Next();
}

void TourGuide::Next() {
  ++current_;
  entered_ = false;
  if (current_ < stops_.size()) return;
  std::printf("tour: %d screens written to %s%s\n", written_, folder_.string().c_str(),
              skipped_ > 0 ? (", " + std::to_string(skipped_) + " skipped").c_str() : "");
  std::fflush(stdout);
  engine::Application::Quit();
}

}  // namespace app
