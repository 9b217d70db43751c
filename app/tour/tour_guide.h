// The screen tour (`--tour DIR`): walks the game through its screens and popups, one stop after
// the other, and writes one PNG per stop, named after it (DIR/<stop>.png), then quits. It drives
// the real game (login, backend, round) with the same calls the screens' buttons make.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace app {

class Presenter;

struct TourStop {
  std::string name;                           // the PNG's name
  std::function<void(engine::World&)> enter;  // brings the screen up (empty: nothing to do)
  std::function<bool(engine::World&)> ready;  // the screen is up (empty: at once)
  double settle = 0.5;                        // game seconds to wait once ready (animations)
  double limit = 20;                          // a stop that is not ready by then is skipped
  std::function<void(engine::World&)> leave;  // tidies up after the picture (empty: nothing)
};

// A stop that opens the scene `scene` and shows it for a second: how a new screen joins the tour.
TourStop SceneStop(std::string name, std::string scene);

// Every stop of the tour, in order (tour_stops.cpp).
std::vector<TourStop> TourStops();

class TourGuide {
 public:
  TourGuide(engine::World& world, Presenter& presenter, std::filesystem::path folder,
            std::vector<TourStop> stops);
  ~TourGuide();
  TourGuide(const TourGuide&) = delete;
  TourGuide& operator=(const TourGuide&) = delete;

  int Written() const { return written_; }
  int Skipped() const { return skipped_; }

 private:
  void Step();
  void Next();

  engine::World& world_;
  Presenter& presenter_;
  std::filesystem::path folder_;
  std::vector<TourStop> stops_;
  size_t current_ = 0;
  bool entered_ = false;
  double enteredAt_ = 0;
  double readyAt_ = -1;
  int written_ = 0;
  int skipped_ = 0;
  engine::World::HookId hook_ = 0;
};

}  // namespace app
