#include "app/services/app_services.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace app {

AppServices::AppServices(engine::World& world, const AppPaths& paths) : world_(world) {
  prefs_.Open(paths.PrefsFile());
  engine::Prefs::Use(&prefs_);
  // The store flushes on its own every few seconds of real time, and at once when the app goes to
  // the background (a phone may kill a background app without warning).
  frameHook_ = world_.AddFrameStartHook([this] { prefs_.Tick(world_.Time().unscaledDeltaTime); });
  pauseHook_ = world_.AddAppPauseHook([this](bool paused) {
    if (paused) Flush();
  });
}

AppServices::~AppServices() {
  world_.RemoveFrameStartHook(frameHook_);
  world_.RemoveAppPauseHook(pauseHook_);
  Flush();
  engine::Prefs::Use(nullptr);
}

void AppServices::Flush() {
  if (!prefs_.Save()) engine::log::Warning("preferences could not be saved");
}

}  // namespace app
