#include "app/scenes/start_scene.h"

#include "app/scenes/sdk_popup_templates.h"
#include "app/scenes/ui_kit.h"
#include "engine/core/application.h"
#include "engine/device/device_services.h"
#include "engine/ui/text.h"
#include "game/content/art/art_keys.h"
#include "sdk/login/process_deep_link_mngr.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/manager/transform_rotater.h"

namespace app {
namespace {

using engine::SceneObject;
using ui::PanelStyle;

// Drawn over every screen of the game: popups must cover whatever the game shows.
constexpr int kSdkCanvasOrder = 100;

}  // namespace

// The SDK manager and its canvas; both survive scene changes.
OrvikSDK::OrvikSDKManager& AddSdkManager(engine::World& world) {
  SceneObject& object = world.CreateObject("OrvikSDKManager");
  auto& manager = object.AddComponent<OrvikSDK::OrvikSDKManager>();
  engine::Canvas& canvas = ui::MakeCanvas(world, "OrvikCanvas", kSdkCanvasOrder);
  canvas.Object().transform.SetParent(&object.transform, false);
  manager.OrvikCanvas = canvas.Object();
  manager.StatusPopup = MakeStatusPopupTemplate();

  OrvikSDK::OrvikSDKSettings& settings = OrvikSDK::OrvikSDKManager::orvikSDKSettings();
  settings.ConfirmationPopup = MakeConfirmationPopupTemplate();
  settings.TransactionResultPopup = MakeTransactionResultPopupTemplate();
  return manager;
}

namespace {

// A full-screen panel with a title, a message and, when given, a button.
SceneObject& MessagePanel(SceneObject& parent, const char* name, std::string_view icon, const char* title,
                          const char* message) {
  SceneObject& panel = ui::MakeStretched(parent, name).Object();
  ui::MakePanel(panel, "Card", {460, 520}, PanelStyle::Dark, {0, 150});
  SceneObject& card = *panel.FindChild("Card");
  ui::MakeIcon(card, "Icon", icon, {0, -160}, {120, 120});
  ui::MakeLabel(card, "Title", title, {0, -60}, {400, 60}, ui::kTitleSize).bold = true;
  ui::MakeLabel(card, "Message", message, {0, 50}, {390, 140}, ui::kBodySize).color = ui::kTextLight;
  return panel;
}

void AddLoginScreen(engine::World& world) {
  engine::Canvas& canvas = ui::MakeCanvas(world, "LoginCanvas");
  SceneObject& screen = canvas.Object();
  ui::MakeScreenBackground(screen);
  ui::MakeGameHeader(screen);
  ui::MakeLabel(screen, "Version", "v" + engine::Application::Version(), {0, 440}, {300, 36}, 20).color =
      ui::kTextMuted;

  SceneObject& init = ui::MakeStretched(screen, "InitPanel").Object();
  auto& spinner = ui::MakeIcon(init, "Spinner", game::art::keys::kSpinner, {0, 60}, {96, 96});
  spinner.Object().AddComponent<OrvikSDK::TransformRotater>().Speed = 240;
  ui::MakeLabel(init, "Message", "Signing you in...", {0, 160}, {420, 50}, ui::kCaptionSize);

  SceneObject& download = MessagePanel(
      screen, "DownloadPanel", game::art::keys::kToken, "Get the launcher",
      "Switchback opens from the launcher, where your gems and progress are kept. Install it to play.");
  SceneObject& connect =
      MessagePanel(screen, "ConnectWithOrvikPanel", game::art::keys::kIconPlay, "Use the launcher",
                   "Start Switchback from the launcher so it can sign you in.");
  // The player is signed in with the launcher, but the game service does not answer: say so, and
  // show that the game keeps trying.
  SceneObject& serviceDown = MessagePanel(
      screen, "ServiceDownPanel", game::art::keys::kIconCross, "Can't reach the service",
      "The Switchback service is not answering right now. The game keeps trying and signs you in "
      "as soon as it is back.");
  auto& retrySpinner =
      ui::MakeIcon(*serviceDown.FindChild("Card"), "Spinner", game::art::keys::kSpinner, {0, 175}, {64, 64});
  retrySpinner.Object().AddComponent<OrvikSDK::TransformRotater>().Speed = 240;

  // Coming back to the first scene: the login that survived takes the new panels and runs again.
  OrvikSDK::ProcessDeepLinkMngr* running = OrvikSDK::ProcessDeepLinkMngr::Instance();
  OrvikSDK::ProcessDeepLinkMngr& login =
      running ? *running
              : world.CreateObject("ProcessDeepLinkMngr").AddComponent<OrvikSDK::ProcessDeepLinkMngr>();
  login.InitPanel = init;
  login.DownloadPanel = download;
  login.ConnectWithOrvikPanel = connect;
  login.ServiceDownPanel = serviceDown;

  auto ref = engine::Ref<OrvikSDK::ProcessDeepLinkMngr>(login);
  ui::MakeButton(*download.FindChild("Card"), "DownloadButton", "Install the launcher", {0, 190}, {400, 84})
      .onClick.AddListener([ref] {
        if (auto* flow = ref.Get()) flow->DownloadButton();
      });
  ui::MakeButton(*connect.FindChild("Card"), "ConnectButton", "Open the launcher", {0, 190}, {400, 84})
      .onClick.AddListener([ref] {
        if (auto* flow = ref.Get()) flow->ConnectWithOrvikButton();
      });
  // Nothing shows until the login decides (it runs when the scene is live).
  download.SetActive(false);
  connect.SetActive(false);
  serviceDown.SetActive(false);
  if (running) running->onDeepLinkActivated(engine::DeviceServices::Current().LaunchUrl());
}

}  // namespace

void BuildStartScene(engine::World& world) {
  // The manager and its canvas survive scene changes: made once.
  if (!world.FindFirst<OrvikSDK::OrvikSDKManager>()) AddSdkManager(world);
  AddLoginScreen(world);
}

}  // namespace app
