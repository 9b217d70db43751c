/*
 * Builds the menu in one pass and leaves it to run on its components. Shell services and
 * controllers are made first, then one canvas that helpers fill section by section. The sections
 * with live values follow one pattern: build the labels and bars, create the component that owns
 * the data, and hand the widgets to it, after which nothing here updates them. Energy ties two
 * sections together, because the marketplace panel is handed to the Energy component made earlier.
 * The button handlers set here hold a Ref to their target and check it when clicked.
 */
#include "app/scenes/menu_scene.h"

#include <tuple>

#include "app/scenes/menu_shell_buttons.h"
#include "app/scenes/shell_services.h"
#include "app/scenes/store_entrance.h"
#include "app/scenes/ui_kit.h"
#include "engine/ui/slider.h"
#include "game/common/currencies.h"
#include "game/common/scene_names.h"
#include "game/content/art/art_keys.h"
#include "game/data/energy.h"
#include "game/data/lives_manager.h"
#include "game/data/time_manager.h"
#include "game/round/indicator_controller.h"
#include "game/shell/energy_marketplace.h"
#include "game/shell/menu_balances.h"
#include "game/shell/scene_music.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"

namespace app {
namespace {

using engine::SceneObject;
using engine::Vec2;
using ui::PanelStyle;

// A display-only bar: a sliced track with a horizontally filled image over it.
engine::Slider& MakeBar(SceneObject& parent, const char* name, Vec2 position, Vec2 size) {
  SceneObject& object = ui::MakeElement(parent, name, position, size).Object();
  auto& track = object.AddComponent<engine::Image>();
  track.sprite = game::art::keys::kSliderTrack;
  track.type = engine::Image::Type::Sliced;
  track.raycastTarget = false;
  auto& fillRect = ui::MakeStretched(object, "Fill");
  auto& fill = fillRect.Object().AddComponent<engine::Image>();
  fill.sprite = game::art::keys::kSliderFill;
  fill.type = engine::Image::Type::Filled;
  fill.fillMethod = engine::Image::FillMethod::Horizontal;
  fill.raycastTarget = false;
  auto& slider = object.AddComponent<engine::Slider>();
  slider.fillRect = fillRect;
  // Dragging and interaction are off, and both images ignore raycasts, so the bar takes no input
  // and moves only when code sets the slider.
  slider.dragEnabled = false;
  slider.interactable = false;
  return slider;
}

// A rounded pill with an icon and a value label; returns the label.
engine::Text& MakeBalance(SceneObject& parent, const char* name, std::string_view icon, Vec2 position) {
  // The offsets are from the pill's centre and fit its half width of 110: the 48 wide icon at -78
  // covers -102 to -54, and the 150 wide label at 22 covers -53 to 97. Widening either one makes
  // them overlap. The label reads "..." until its owner writes a number.
  SceneObject& pill = ui::MakeElement(parent, name, position, {220, 64}).Object();
  auto& back = pill.AddComponent<engine::Image>();
  back.sprite = game::art::keys::kHudPill;
  back.type = engine::Image::Type::Sliced;
  back.raycastTarget = false;
  ui::MakeIcon(pill, "Icon", icon, {-78, 0}, {48, 48});
  auto& value = ui::MakeLabel(pill, "Value", "...", {22, 0}, {150, 50}, ui::kCaptionSize, PanelStyle::Dark,
                              engine::TextAnchor::MiddleLeft);
  value.bold = true;
  return value;
}

void AddBalances(engine::World& world, SceneObject& screen) {
  // The same indicators as the round's screens: Exp and the backend coin balance.
  auto& balances = world.CreateObject("IndicatorController").AddComponent<game::IndicatorController>();
  // The field names don't match what is shown: textCoin receives the Exp pill and textpreOVK the
  // coin pill with the gem icon. Pills 220 wide at -125 and 125 leave a gap of 30 in the middle.
  balances.textCoin = &MakeBalance(screen, "ExpBalance", game::currency::kExpIcon, {-125, -420});
  balances.textpreOVK = &MakeBalance(screen, "CoinBalance", game::currency::kGemIcon, {125, -420});
}

void AddEnergy(engine::World& world, SceneObject& screen) {
  ui::MakePanel(screen, "EnergyCard", {460, 180}, PanelStyle::Dark, {0, -40});
  // The name must be the same as the one given to MakePanel above, since the result of the lookup
  // is dereferenced at once.
  SceneObject& card = *screen.FindChild("EnergyCard");
  ui::MakeIcon(card, "Icon", game::art::keys::kIconEnergy, {-170, -20}, {72, 72});
  ui::MakeLabel(card, "Caption", "Energy", {-40, -48}, {180, 36}, ui::kBodySize, PanelStyle::Dark,
                engine::TextAnchor::MiddleLeft)
      .color = ui::kTextMuted;
  // The "5/5" is only starting text; the label is handed to Energy below.
  auto& count = ui::MakeLabel(card, "EnergyText", "5/5", {-40, -6}, {180, 56}, ui::kTitleSize,
                              PanelStyle::Dark, engine::TextAnchor::MiddleLeft);
  count.bold = true;
  auto& timer = ui::MakeLabel(card, "TimerText", "", {130, -20}, {150, 50}, ui::kCaptionSize,
                              PanelStyle::Dark, engine::TextAnchor::MiddleRight);
  // This component has to exist before AddMarketplace runs, which searches the world for it to
  // attach the shop panel.
  auto& energy = world.CreateObject("Energy").AddComponent<Energy>();
  energy.energyText = count;
  energy.timerText = timer;
  energy.LifeCountBackground = MakeBar(card, "EnergyBar", {0, 52}, {400, 28});
}

// Same pattern as the energy card, in a lower card. At y 125 and 130 high it covers 60 to 190,
// between the energy card, which ends at 50, and the Play button, which starts at 214. A taller
// card needs its neighbours moved.
void AddLives(engine::World& world, SceneObject& screen) {
  ui::MakePanel(screen, "LivesCard", {460, 130}, PanelStyle::Dark, {0, 125});
  SceneObject& card = *screen.FindChild("LivesCard");
  ui::MakeIcon(card, "Icon", game::art::keys::kIconHeart, {-170, -10}, {60, 60});
  ui::MakeLabel(card, "Caption", "Lives", {-40, -36}, {180, 28}, ui::kBodySize, PanelStyle::Dark,
                engine::TextAnchor::MiddleLeft)
      .color = ui::kTextMuted;
  auto& count = ui::MakeLabel(card, "LivesText", "", {-40, -4}, {180, 40}, ui::kCaptionSize, PanelStyle::Dark,
                              engine::TextAnchor::MiddleLeft);
  count.bold = true;
  auto& timer = ui::MakeLabel(card, "TimerText", "", {130, -8}, {150, 44}, ui::kBodySize, PanelStyle::Dark,
                              engine::TextAnchor::MiddleRight);
  auto& lives = world.CreateObject("LivesManager").AddComponent<LivesManager>();
  lives.CurrrentLivesText = count;
  lives.TimerText = timer;
  lives.LifeCountBackground = MakeBar(card, "LivesBar", {0, 34}, {400, 20});
}

// Builds the energy shop as a hidden layer stretched over the screen, with a backdrop and a card.
// The EnergyMarketplace component sits on the layer itself, and the Buy and Close buttons call
// into it.
void AddMarketplace(engine::World& world, SceneObject& screen) {
  SceneObject& panel = ui::MakeStretched(screen, "MarketplacePanel").Object();
  ui::MakeBackdrop(panel, "Backdrop");
  ui::MakePanel(panel, "Card", {460, 470}, PanelStyle::Light, {0, 0});
  SceneObject& card = *panel.FindChild("Card");
  ui::MakeIcon(card, "Icon", game::art::keys::kIconEnergy, {0, -150}, {96, 96});
  ui::MakeLabel(card, "Title", "Out of energy", {0, -70}, {400, 56}, ui::kTitleSize, PanelStyle::Light).bold =
      true;
  // Two single-line labels: each stays centred.
  for (auto [name, line, y] : {std::tuple{"Message", "A point comes back every 8 minutes,", -14.0f},
                               std::tuple{"Message2", "or buy one now.", 16.0f}}) {
    auto& label = ui::MakeLabel(card, name, line, {0, y}, {420, 32}, 22, PanelStyle::Light);
    label.wrap = false;
  }
  auto& shop = panel.AddComponent<EnergyMarketplace>();
  // The error row takes exactly the space left for it: 36 high at y 50, it covers 32 to 68, where
  // Message2 ends at 32 and the Buy button begins at 68.
  auto& error =
      ui::MakeLabel(card, "XpError", "Not enough Exp", {0, 50}, {360, 36}, ui::kBodySize, PanelStyle::Light);
  error.color = {0.85f, 0.2f, 0.25f, 1};
  shop.xpError = error.Object();
  // Hidden at the start, after the shop has been given the object in xpError.
  error.Object().SetActive(false);
  // The handlers outlive this function, so they capture a Ref by value and not the local
  // reference; a click after the shop is gone does nothing.
  engine::Ref<EnergyMarketplace> ref(shop);
  // The price is read from valueLive once, while the caption is built, so changing valueLive later
  // leaves the old price on the button.
  ui::MakeButton(card, "ButtonBuy", "+1 energy  " + game::currency::ExpText(shop.valueLive), {0, 110},
                 {340, 84})
      .onClick.AddListener([ref] {
        if (auto* target = ref.Get()) target->Buy();
      });
  ui::MakeButton(card, "ButtonClose", "Not now", {0, 195}, {240, 64}, ui::ButtonStyle::Secondary)
      .onClick.AddListener([ref] {
        if (auto* target = ref.Get()) target->Close();
      });
  // Energy receives the panel here; if the world has no Energy component the step is skipped and
  // the panel simply stays hidden.
  if (Energy* energy = world.FindFirst<Energy>()) energy->MarketplacePanel = panel;
  panel.SetActive(false);
}

}  // namespace

// The menu's layout, top to bottom (y grows downwards from the centre): balances -420, logo -300,
// title -190, energy -40, lives 125, Play 262, a "Two players" button 352 (320 x 64), and a row of
// round 76 x 76 buttons at 432: store -120, leaderboard 0, settings 120.
void BuildMenuScene(engine::World& world) {
  AddShellServices(world);
  auto& controller = world.CreateObject("ScenesController").AddComponent<ScenesController>();
  world.CreateObject("TimeManager").AddComponent<TimeManager>();
  world.CreateObject("SceneMusic").AddComponent<SceneMusic>();

  engine::Canvas& canvas = ui::MakeCanvas(world, "MenuCanvas");
  SceneObject& screen = canvas.Object();
  ui::MakeScreenBackground(screen);
  AddBalances(world, screen);
  ui::MakeGameHeader(screen);
  AddEnergy(world, screen);
  AddLives(world, screen);

  // Play goes through this Ref, and the sound service is looked up at the click, so a missing
  // sound service does not stop the round from opening.
  engine::Ref<ScenesController> scenes(controller);
  engine::Button& play =
      ui::MakeButton(screen, game::object_names::kButtonStart, "Play", {0, 262}, {320, 96});
  // Once pressed it stays pressed-looking (not see-through) until the round opens.
  play.colors.disabledColor = play.colors.pressedColor;
  play.onClick.AddListener([scenes] {
    if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
    if (auto* target = scenes.Get()) target->PlayGame();
  });
  AddStoreButton(world, screen);
  AddMenuShellButtons(world, screen);
  // Must come after AddEnergy, which creates the Energy component that this call looks up.
  AddMarketplace(world, screen);
}

}  // namespace app
