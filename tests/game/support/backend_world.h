// A game world on a virtual clock talking to the real local backend: one logged-in player, and the
// shared HTTP client (short deadlines) polled at the start of every frame, as the app does.
//
// Network answers take real time while game time is virtual, so before every frame Run() waits
// (real time, bounded) until no request is in flight: to the game the backend answers within the
// frame a request went out, and a test's timing reads in game seconds only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "support/backend_process.h"

namespace game_test {

inline constexpr const char* kGameSlug = "switchback";

class BackendWorld {
 public:
  // `backend` must outlive this world. Registers and loads an empty scene named "Test".
  explicit BackendWorld(test_support::BackendProcess& backend);
  ~BackendWorld();
  BackendWorld(const BackendWorld&) = delete;
  BackendWorld& operator=(const BackendWorld&) = delete;

  engine::World& World() { return world_; }
  engine::HttpClient& Http() { return http_; }
  std::int64_t PlayerId() const { return player_; }

  // Runs frames of 1/60 s for `seconds` of game time, settling the network before each.
  void Run(double seconds);
  // Runs frames until `done` is true or `limitSeconds` of game time passed; returns `done()`.
  bool RunUntil(const std::function<bool()>& done, double limitSeconds = 10);
  // Waits (real time, at most ~3 s) until no request is in flight, running their completions.
  void Settle();

  // Moves the backend's clock (and the signing clock with it, as a device whose clock is right
  // would be) `seconds` ahead of the system clock.
  void ShiftClock(std::int64_t seconds);

  // The player's stored game document and coin balance, read straight from the backend.
  struct Entry {
    bool found = false;
    double coin = 0;
    std::string config;  // compact JSON text
  };
  Entry ReadEntry();

 private:
  test_support::BackendProcess& backend_;
  engine::VirtualClock clock_;
  engine::HttpClient& http_;
  engine::World world_;
  std::int64_t player_ = 0;
  std::string token_;
  engine::World::HookId poll_ = 0;
  bool shifted_ = false;
};

}  // namespace game_test
