// The launcher login in a real setting: the first scene in a world on a virtual clock, the real
// local backend, the desktop device (with its test hooks for the network state, the launcher and
// opened links), a real preferences store in a temporary folder, and a placeholder for the main
// scene when the real one is not registered.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/scenes/register_scenes.h"
#include "app/scenes/start_scene.h"
#include "engine/core/application.h"
#include "engine/core/assets.h"
#include "engine/core/world.h"
#include "engine/device/desktop_device.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/prefs_store.h"
#include "sdk/api/api_connection.h"
#include "sdk/login/process_deep_link_mngr.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/manager/status_popup.h"
#include "support/backend_process.h"
#include "support/global_state.h"

namespace login_test {

inline constexpr const char* kAppVersion = "2.4.0";
inline constexpr const char* kGame = "switchback";

class LoginWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { backend_ = std::make_unique<test_support::BackendProcess>(); }
  static void TearDownTestSuite() { backend_.reset(); }

  LoginWorld() : client_(ShortDeadlines()) {
    engine::Application::SetProductInfo("Switchback", kAppVersion);
    backend_->SetMaintenance(false);
    backend_->SetGameVersion(kGame, kAppVersion);
    prefs_.Open(folder_.Path() / "prefs.sqlite3");
    engine::Prefs::Use(&prefs_);
    api_.Point(&client_, backend_->BaseUrl(), backend_->SigningKey());
    SetNetwork("local");
    hook_ = world.AddFrameStartHook([this] {
      if (device_) device_->Poll();
      client_.Poll();
    });
    RegisterGameScenes(world);
    MainScene() = OrvikSDK::OrvikSDKManager::orvikSDKSettings().MainSceneName;
    if (!world.Scenes().Find(MainScene()))
      world.Scenes().Register(MainScene(), [](engine::World& w) { w.CreateObject("MainScenePlaceholder"); });
  }

  ~LoginWorld() override { world.RemoveFrameStartHook(hook_); }

  static engine::HttpClientOptions ShortDeadlines() {
    engine::HttpClientOptions options;
    options.timeouts.connect = std::chrono::milliseconds(500);
    options.timeouts.total = std::chrono::seconds(5);
    options.timeouts.stall = std::chrono::milliseconds(1000);
    return options;
  }

  static std::string& MainScene() {
    static std::string name;
    return name;
  }

  // A new player with a token for the launch link.
  std::string NewPlayerToken() {
    userId_ = backend_->AddUser();
    return backend_->Token(userId_);
  }
  static std::string LinkWith(const std::string& token) {
    return std::string(OrvikSDK::ProcessDeepLinkMngr::kDeepLinkScheme) + "://mylink?access_token=" + token;
  }

  // Installs the device (with this launch link) and opens the first scene.
  void Start(const std::string& launchUrl, std::optional<bool> launcherInstalled = true,
             std::filesystem::path socket = {}) {
    engine::DesktopDeviceOptions options;
    options.launchUrl = launchUrl;
    options.deepLinkSocket = std::move(socket);
    options.launcherScheme = "com.orviklauncher";
    options.launcherInstalled = launcherInstalled;
    options.networkStateFile = folder_.Path() / "network";
    options.recordOpenedUrlsTo = folder_.Path() / "opened";
    device_ = std::make_unique<engine::DesktopDevice>(options);
    engine::DeviceServices::Use(device_.get());
    ASSERT_TRUE(world.LoadSceneNow(app::kStartSceneName));
    login = OrvikSDK::ProcessDeepLinkMngr::Instance();
    ASSERT_NE(login, nullptr);
  }

  void SetNetwork(const char* state) { std::ofstream(folder_.Path() / "network") << state << "\n"; }

  // Every link and settings screen the game opened, in order.
  std::vector<std::string> Opened() const {
    std::vector<std::string> lines;
    std::ifstream in(folder_.Path() / "opened");
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Runs frames until `done` holds or `virtualSeconds` of game time passed. Game time stands still
  // while a backend request is in flight, so timings read as if the backend answered at once.
  bool RunUntil(const std::function<bool()>& done, double virtualSeconds = 30) {
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const double until = world.Time().unscaledTime + virtualSeconds;
    while (!done()) {
      if (std::chrono::steady_clock::now() > realDeadline || world.Time().unscaledTime > until) return false;
      world.RunFrames(1, client_.InFlight() > 0 ? 0.0 : 1.0 / 60.0);
      for (const auto& watch : watches_)
        watch();
    }
    return true;
  }
  // Runs for `virtualSeconds` of game time (plus whatever the backend takes in real time).
  void RunFor(double virtualSeconds) {
    RunUntil([] { return false; }, virtualSeconds);
  }
  void Watch(std::function<void()> each) { watches_.push_back(std::move(each)); }

  bool InMainScene() { return world.ActiveScene().Name() == MainScene(); }
  OrvikSDK::StatusPopup* ShownStatusPopup() {
    auto* manager = OrvikSDK::OrvikSDKManager::Instance();
    engine::SceneObject* shown = manager->statusPopup.Get();
    return shown && !shown->IsPendingDestroy() ? shown->GetComponent<OrvikSDK::StatusPopup>() : nullptr;
  }
  std::string ShownStatusTitle() {
    OrvikSDK::StatusPopup* popup = ShownStatusPopup();
    return popup ? popup->TitleText->text : "";
  }
  static std::string TitleOf(OrvikSDK::StatusTypes type) {
    return OrvikSDK::OrvikSDKManager::orvikSDKSettings().FindStatus(type)->StatusData.statusTitle;
  }
  static bool PanelOn(const engine::Ref<engine::SceneObject>& panel) { return panel && panel->ActiveSelf(); }

  static inline std::unique_ptr<test_support::BackendProcess> backend_;
  test_support::TempFolder folder_;
  engine::PrefsStore prefs_;
  engine::HttpClient client_;
  std::unique_ptr<engine::DesktopDevice> device_;
  engine::VirtualClock clock;
  engine::World world{clock};
  OrvikSDK::ProcessDeepLinkMngr* login = nullptr;
  std::int64_t userId_ = 0;

 private:
  engine::World::HookId hook_ = 0;
  std::vector<std::function<void()>> watches_;

 protected:
  // The statics the test points at its client, store and device, put back when it ends, before
  // those (and the world) go.
  test_support::EngineStateScope engine_;
  test_support::ApiConnectionScope api_;
};

}  // namespace login_test
