#include "app/services/app_services.h"

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/device/deep_link_channel.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"

namespace app {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The desktop device, with the settings and test hooks the environment gives (see the README).
engine::DesktopDeviceOptions DeviceOptions(const AppPaths& paths, const std::string& launchUrl,
                                           bool backendOnThisMachine) {
  engine::DesktopDeviceOptions options;
  options.launchUrl = launchUrl;
  options.backendOnThisMachine = backendOnThisMachine;
  options.deepLinkSocket = DeepLinkSocketFor(paths);
  options.launcherScheme = "com.orviklauncher";
  if (std::string installed = Env("SWITCHBACK_LAUNCHER_INSTALLED"); !installed.empty())
    options.launcherInstalled = installed == "1";
  options.networkStateFile = Env("SWITCHBACK_NETWORK_STATE_FILE");
  options.recordOpenedUrlsTo = Env("SWITCHBACK_RECORD_URLS");
  return options;
}

}  // namespace

std::filesystem::path DeepLinkSocketFor(const AppPaths& paths) {
  return engine::DeepLinkChannel::SocketPath(engine::DeepLinkChannel::RuntimeDir(), paths.data.string());
}

AppServices::AppServices(engine::World& world, const AppPaths& paths, const std::string& launchUrl,
                         bool backendOnThisMachine)
    : world_(world), physics_(world) {
  prefs_.Open(paths.PrefsFile());
  engine::Prefs::Use(&prefs_);
  device_ = std::make_unique<engine::DesktopDevice>(DeviceOptions(paths, launchUrl, backendOnThisMachine));
  engine::DeviceServices::Use(device_.get());
  // The store flushes on its own every few seconds of real time, and at once when the app goes to
  // the background (a phone may kill a background app without warning).
  frameHook_ = world_.AddFrameStartHook([this] {
    prefs_.Tick(world_.Time().unscaledDeltaTime);
    device_->Poll();
    engine::HttpClient::Shared().Poll();  // backend answers run here, on the main thread
  });
  pauseHook_ = world_.AddAppPauseHook([this](bool paused) {
    if (paused) Flush();
  });
}

AppServices::~AppServices() {
  world_.RemoveFrameStartHook(frameHook_);
  world_.RemoveAppPauseHook(pauseHook_);
  Flush();
  engine::Prefs::Use(nullptr);
  engine::DeviceServices::Use(nullptr);
}

void AppServices::Flush() {
  if (!prefs_.Save()) engine::log::Warning("preferences could not be saved");
}

}  // namespace app
