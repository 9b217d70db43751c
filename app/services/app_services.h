// The platform services one run of the game owns (preferences store, device services, the HTTP
// client's completions, the room service client, audio and the presentation), wired into the world's frame
// and pause events.
#pragma once

#include <memory>
#include <string>

#include "app/paths/app_paths.h"
#include "app/presentation/presenter.h"
#include "engine/audio/audio_device.h"
#include "engine/core/world.h"
#include "engine/device/desktop_device.h"
#include "engine/device/sdl_haptics.h"
#include "engine/input/input_script_player.h"
#include "engine/net/room_client.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs_store.h"

namespace app {

// The socket a running game listens on for links from a second start (one per data folder).
std::filesystem::path DeepLinkSocketFor(const AppPaths& paths);
// Where the pictures and sounds the game makes for itself are kept between starts.
std::filesystem::path GeneratedAssetsFolder(const AppPaths& paths);

class AppServices {
 public:
  // `backendOnThisMachine`: the backend is on a loopback address, so it is reachable without a
  // network (local play).
  AppServices(engine::World& world, const AppPaths& paths, const std::string& launchUrl, bool headless,
              bool backendOnThisMachine = false);
  ~AppServices();  // flushes what is unsaved
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  engine::PrefsStore& Prefs() { return prefs_; }
  engine::DesktopDevice& Device() { return *device_; }
  engine::PhysicsWorld2D& Physics() { return physics_; }
  engine::AudioDevice& Audio() { return *audio_; }
  engine::net::RoomClient& Rooms() { return rooms_; }

  // Opens the window (or offscreen frame), the art and the UI. False with `error` when no window
  // can be opened.
  bool OpenPresentation(const PresenterOptions& options, std::string& error);
  Presenter* Presentation() { return presenter_.get(); }
  // Plays an input script against the run.
  void PlayScript(engine::InputScript script);
  // The run ends: screenshots, then everything is flushed.
  void Finish();
  // Flushes everything that must survive the process (quit, app pause).
  void Flush();

 private:
  engine::World& world_;
  engine::PhysicsWorld2D physics_;
  engine::PrefsStore prefs_;
  engine::net::RoomClient rooms_;  // the room service client of this world
  std::unique_ptr<engine::DesktopDevice> device_;
  std::unique_ptr<engine::AudioDevice> audio_;
  std::unique_ptr<engine::SdlHaptics> haptics_;
  std::unique_ptr<Presenter> presenter_;
  std::unique_ptr<engine::InputScriptPlayer> script_;
  engine::World::HookId frameHook_ = 0;
  engine::World::HookId pauseHook_ = 0;
};

}  // namespace app
