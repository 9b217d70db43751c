#include "app/services/app_services.h"

#include <cstdlib>

#include "engine/audio/scene/audio_clips.h"
#include "engine/core/generated_cache.h"
#include "engine/core/log.h"
#include "engine/device/deep_link_channel.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/script_targets.h"
#include "game/content/sound/sounds.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/records/envelopes.h"

namespace app {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The desktop device, with the settings and test hooks the environment gives (see docs/COMMAND_LINE.md).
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

std::filesystem::path GeneratedAssetsFolder(const AppPaths& paths) {
  return paths.cache / "generated";
}

std::filesystem::path DeepLinkSocketFor(const AppPaths& paths) {
  return engine::DeepLinkChannel::SocketPath(engine::DeepLinkChannel::RuntimeDir(), paths.data.string());
}

AppServices::AppServices(engine::World& world, const AppPaths& paths, const std::string& launchUrl,
                         bool headless, bool backendOnThisMachine)
    : world_(world), physics_(world), rooms_(&world) {
  prefs_.Open(paths.PrefsFile());
  // Each connection to the room service shows a fresh room ticket, asked of the backend with the
  // player's access token; the token itself never goes over the room transport.
  // The ticket names the application the room service serves: its RoomsAppId, or the game's own
  // slug where the deployment names none.
  rooms_.SetTicketSource([this](std::function<void(std::string, std::string)> deliver) {
    const std::string& named = engine::net::RoomClient::ProjectSettings().appId;
    const std::string appId = named.empty() ? OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug : named;
    OrvikSDK::ApiConnection::GetRoomTicket<Response<RoomTicket>>(
        appId, prefs_.GetProtectedString("access_token"),
        [deliver = std::move(deliver), appId](const Response<RoomTicket>& answer) {
          if (!answer.success || !answer.result)
            engine::log::Warning("rooms: no room ticket ({})", answer.message);
          deliver(answer.success && answer.result ? answer.result->ticket : std::string(), appId);
        });
  });
  engine::Prefs::Use(&prefs_);
  device_ = std::make_unique<engine::DesktopDevice>(DeviceOptions(paths, launchUrl, backendOnThisMachine));
  engine::DeviceServices::Use(device_.get());
  // Headless runs are silent, and their sounds follow the world's clock (virtual with --fast).
  engine::AudioOptions audio;
  audio.silent = headless;
  audio.clock = [this] { return world_.Time().unscaledTime; };
  audio_ = std::make_unique<engine::AudioDevice>(audio);
  engine::Audio::Use(audio_.get());
  // Made once per build of the game and kept in the cache folder (see GeneratedAssetsFolder).
  const engine::GeneratedCache generated(GeneratedAssetsFolder(paths));
  game::sound::LoadGameSounds(&generated);
  // Haptics: a log line, and a rumble where a haptic device or gamepad is connected.
  haptics_ = std::make_unique<engine::SdlHaptics>();
  engine::HapticsService::Use(haptics_.get());
  // The store flushes on its own every few seconds of real time, and at once when the app goes to
  // the background (a phone may kill a background app without warning).
  frameHook_ = world_.AddFrameStartHook([this] {
    prefs_.Tick(world_.Time().unscaledDeltaTime);
    device_->Poll();
    engine::HttpClient::Shared().Poll();  // HTTP completions run here, on the main thread
    rooms_.Poll();                        // so do room callbacks, remote calls and network objects
  });
  pauseHook_ = world_.AddAppPauseHook([this](bool paused) {
    if (paused) Flush();
  });
}

bool AppServices::OpenPresentation(const PresenterOptions& options, std::string& error) {
  presenter_ = Presenter::Create(world_, options, error);
  return presenter_ != nullptr;
}

void AppServices::PlayScript(engine::InputScript script) {
  script_ =
      std::make_unique<engine::InputScriptPlayer>(world_, std::move(script), engine::UiClickLocator(world_));
}

void AppServices::Finish() {
  if (presenter_) presenter_->Finish();
  Flush();
}

AppServices::~AppServices() {
  script_.reset();
  presenter_.reset();
  world_.RemoveFrameStartHook(frameHook_);
  world_.RemoveAppPauseHook(pauseHook_);
  Flush();
  engine::Prefs::Use(nullptr);
  engine::DeviceServices::Use(nullptr);
  engine::Audio::Use(nullptr);
  engine::HapticsService::Use(nullptr);
}

void AppServices::Flush() {
  if (!prefs_.Save()) engine::log::Warning("preferences could not be saved");
}

}  // namespace app
