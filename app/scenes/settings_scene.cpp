/*
 * Assembles the settings screen in code. The shared services and the scene controller come first,
 * then the canvas with its title, a card and the menu button. The card holds the two switches, the
 * device picture with its text and, if a store link is set, the share and rate buttons. Each
 * button keeps a Ref to the component it drives and checks it at click time, after playing the
 * click sound.
 */
#include "app/scenes/settings_scene.h"

#include "app/scenes/settings_switch.h"
#include "app/scenes/shell_services.h"
#include "app/scenes/ui_kit.h"
#include "game/content/art/settings_art_keys.h"
#include "game/data/pref_keys.h"
#include "game/settings/image_device_manager_ui.h"
#include "game/settings/rate_us_controller.h"
#include "game/settings/settings_global.h"
#include "game/settings/share_controller.h"
#include "game/settings/slider_controller.h"
#include "game/settings/store_link.h"
#include "game/shell/scene_music.h"
#include "game/shell/scene_names.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"

namespace app {
namespace {

using engine::SceneObject;
namespace art = game::art::keys;

// The switch has no default, so a compiler can warn when a new device type is added. The last
// return covers a value outside the three and leaves the label empty.
const char* ShapeName(SettingsGlobal::DeviceType type) {
  switch (type) {
    case SettingsGlobal::DeviceType::iPad:
      return "Screen: tablet shape";
    case SettingsGlobal::DeviceType::iPhoneClassic:
      return "Screen: classic phone shape";
    case SettingsGlobal::DeviceType::iPhoneModern:
      return "Screen: tall phone shape";
  }
  return "";
}

// The sound front end is looked up at each click, so when there is none the click is silent but
// the button still works.
void Click() {
  if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
}

// Share and rate, side by side; only with a store link.
void AddShareAndRate(SceneObject& card, float y) {
  const std::string& link = StoreLink::Get();
  // Leaving before anything is added means the card gets no components, buttons or note without a
  // link.
  if (link.empty()) return;
  auto& share = card.AddComponent<ShareController>();
  share.appLink = link;
  auto& rate = card.AddComponent<RateUsController>();
  rate.link = link;
  engine::Ref<ShareController> shareRef(share);
  engine::Ref<RateUsController> rateRef(rate);
  // The spaces before the caption leave room for the icon, which covers -80 to -44 of a button
  // running from -100 to 100. The two buttons, 200 wide at -110 and 110, stand 20 apart and reach
  // 210 to each side, inside the card's 230.
  engine::Button& shareButton = ui::MakeButton(card, "ButtonShare", "   Share", {-110, y}, {200, 72});
  ui::MakeIcon(shareButton.Object(), "Icon", "icon_share", {-62, -2}, {36, 36});
  shareButton.onClick.AddListener([shareRef] {
    Click();
    if (ShareController* target = shareRef.Get()) target->Share();
  });
  engine::Button& rateButton =
      ui::MakeButton(card, "ButtonRate", "   Rate", {110, y}, {200, 72}, ui::ButtonStyle::Secondary);
  ui::MakeIcon(rateButton.Object(), "Icon", "icon_star", {-56, -2}, {36, 36});
  rateButton.onClick.AddListener([rateRef] {
    Click();
    if (RateUsController* target = rateRef.Get()) target->Open();
  });
  auto& note =
      ui::MakeLabel(card, "CopiedNote", "Copied to the clipboard", {0, y + 56}, {400, 32}, ui::kBodySize);
  note.color = {0.55f, 0.95f, 0.8f, 1};
  // The note is a child of the card that also carries the ShareController, so both go away with
  // the card.
  share.copiedNote = &note.Object();
}

}  // namespace

void BuildSettingsScene(engine::World& world) {
  AddShellServices(world);
  auto& controller = world.CreateObject("ScenesController").AddComponent<ScenesController>();
  world.CreateObject("SceneMusic").AddComponent<SceneMusic>();

  engine::Canvas& canvas = ui::MakeCanvas(world, "Canvas");
  SceneObject& screen = canvas.Object();
  ui::MakeScreenBackground(screen);
  ui::MakeIcon(screen, "Gear", "icon_settings", {0, -380}, {84, 84});
  ui::MakeLabel(screen, "Title", "Settings", {0, -300}, {480, 64}, 48).bold = true;

  ui::MakePanel(screen, "Card", {460, 580}, ui::PanelStyle::Dark, {0, 20});
  // The name must match the one given to MakePanel above, since the result is dereferenced without
  // a check.
  SceneObject& card = *screen.FindChild("Card");
  card.AddComponent<SliderController>();
  MakeSettingsSwitch(card, {"SwitchMusic", "Music", "icon_music", PrefKeys::Music}, {0, -210});
  MakeSettingsSwitch(card, {"SwitchSound", "Sound", "icon_sound", PrefKeys::Sound}, {0, -130});

  // This screen's shape class, with its picture.
  auto& device = ui::MakeIcon(card, "DevicePicture", std::string(art::kDeviceTablet), {0, 0}, {120, 150});
  auto& pictures = device.Object().AddComponent<ImageDeviceManagerUI>();
  pictures.spriteIPad = std::string(art::kDeviceTablet);
  pictures.spriteIPhoneClassic = std::string(art::kDevicePhoneClassic);
  pictures.spriteIPhoneModern = std::string(art::kDevicePhoneModern);
  // The shape is read once, while the scene is built; the text does not follow a later change.
  auto& shape = ui::MakeLabel(card, "DeviceType", ShapeName(SettingsGlobal::GetCurrentDeviceType()), {0, 100},
                              {420, 36}, ui::kBodySize);
  shape.color = ui::kTextMuted;

  AddShareAndRate(card, 190);

  engine::Ref<ScenesController> scenes(controller);
  ui::MakeButton(screen, "ButtonMenu", "Menu", {0, 400}, {280, 80}, ui::ButtonStyle::Secondary)
      .onClick.AddListener([scenes] {
        Click();
        if (ScenesController* target = scenes.Get()) target->ChangeSceneWithDelay(SceneNames::MenuScene);
      });
}

}  // namespace app
