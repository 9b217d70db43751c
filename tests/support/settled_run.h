// Running a scene world against the real local backend on a virtual clock: before every frame the
// requests in flight are given a moment of real time (bounded) to come back, so an answer costs the
// game no time, as with the app's --fast.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/world.h"
#include "engine/http/http_client.h"

namespace scene_test {

// Polls `http` until nothing is in flight, for at most 3 s of real time.
inline void Settle(engine::HttpClient& http) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (http.InFlight() > 0 && std::chrono::steady_clock::now() < limit) {
    http.Poll();
    if (http.InFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
}

// Runs frames, each after the answers in flight came, until `done` holds or `limit` seconds of the
// world's unscaled time passed; whether `done` holds.
inline bool RunUntilSettled(engine::World& world, engine::HttpClient& http, const std::function<bool()>& done,
                            double limit) {
  const double end = world.Time().unscaledTime + limit;
  while (!done() && world.Time().unscaledTime < end) {
    Settle(http);
    world.RunFrames(1);
  }
  return done();
}

}  // namespace scene_test
