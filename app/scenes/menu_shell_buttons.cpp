/*
 * Adds the menu's round leaderboard and settings buttons, and the components for start-up settings
 * and the how-to overlay. The leaderboard is shown in the current world, while settings is a scene
 * change asked of the ScenesController. The overlay is not built here: HowToController receives
 * three templates, each holding a function that fills a root object when the template is used.
 */
#include "app/scenes/menu_shell_buttons.h"

#include "app/scenes/leaderboard_scene.h"
#include "app/scenes/settings_scene.h"
#include "app/scenes/ui_kit.h"
#include "game/settings/how_to_controller.h"
#include "game/settings/settings_init.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"

namespace app {
namespace {

using engine::SceneObject;
using ui::PanelStyle;

// The service is looked up at each click, so the handlers hold no pointer to it, and without one
// the click is silent.
void Click() {
  if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
}

// Makes an ordinary button without a caption, then swaps its background for the round sprite.
// Simple draws that sprite whole, without sliced borders, which suits the square 76 x 76 size.
// Buttons 120 apart leave 44 between them.
engine::Button& RoundButton(SceneObject& screen, const char* name, const char* icon, float x) {
  engine::Button& button = ui::MakeButton(screen, name, "", {x, 432}, {76, 76});
  if (auto* back = button.Object().GetComponent<engine::Image>()) {
    back->sprite = "button_round";
    back->type = engine::Image::Type::Simple;
  }
  ui::MakeIcon(button.Object(), "Icon", icon, {0, -3}, {44, 44});
  return button;
}

// The overlay's three templates: a canvas over the menu, the first hint with its arrow, and the
// second hint (shown after that arrow) whose arrow closes the overlay.
engine::Template HowToCanvas() {
  return engine::Template("HowToCanvas", [](SceneObject& root) {
    root.AddComponent<engine::Canvas>().sortingOrder = 20;
    ui::FitCanvasToScreen(root);
  });
}

engine::Template HintLayer(const char* name, const char* icon, const char* title, const char* line1,
                           const char* line2, const char* arrowName, const char* arrowCaption,
                           bool backdrop) {
  // The capture copies the pointers and not the characters, and the function runs later, so the
  // strings passed in must live as long as the template. The callers below pass string literals,
  // which do.
  return engine::Template(name, [=](SceneObject& root) {
    root.AddComponent<engine::RectTransform>().StretchToParent();
    if (backdrop) ui::MakeBackdrop(root, "Backdrop");
    engine::Image& card = ui::MakePanel(root, "Card", {440, 330}, PanelStyle::Light, {0, 40});
    SceneObject& c = card.Object();
    ui::MakeIcon(c, "Icon", icon, {0, -100}, {84, 84});
    ui::MakeLabel(c, "Title", title, {0, -30}, {400, 48}, ui::kCaptionSize, PanelStyle::Light).bold = true;
    // Wrapping is off, so each line must fit on its own; the caller chooses where the sentence
    // breaks.
    ui::MakeLabel(c, "Line1", line1, {0, 14}, {400, 32}, ui::kBodySize, PanelStyle::Light).wrap = false;
    ui::MakeLabel(c, "Line2", line2, {0, 44}, {400, 32}, ui::kBodySize, PanelStyle::Light).wrap = false;
    engine::Button& arrow = ui::MakeButton(c, arrowName, arrowCaption, {0, 112}, {220, 70});
    ui::MakeIcon(arrow.Object(), "Arrow", "icon_arrow", {80, -2}, {32, 32});
  });
}

}  // namespace

void AddMenuShellButtons(engine::World& world, SceneObject& screen) {
  // The screen's shape class, and the menu's pacing (60: the round asks for the same).
  world.CreateObject("SettingsInit").AddComponent<SettingsInit>().targetFrameRate = 60;

  // The handler is kept after this function returns, so it captures a plain pointer to the world,
  // which must still exist when the button is clicked.
  engine::World* at = &world;
  RoundButton(screen, "ButtonLeaderboard", "icon_trophy", 0).onClick.AddListener([at] {
    Click();
    ShowLeaderboard(*at);
  });
  RoundButton(screen, "ButtonSettings", "icon_settings", 120).onClick.AddListener([] {
    Click();
    if (ScenesController* scenes = ScenesController::instance.Get())
      scenes->ChangeSceneWithDelay(kSettingsSceneName);
  });

  auto& howTo = world.CreateObject("HowToController").AddComponent<HowToController>();
  howTo.howToCanvas = HowToCanvas();
  // The first hint brings the backdrop and the second has none. The arrow names differ, so the two
  // buttons can be told apart.
  howTo.backgroundSprite = HintLayer("HowToBackground", "icon_tap", "Tap to turn", "The runner zig-zags down",
                                     "by itself: tap to turn it round.", "ArrowFirst", "Next  ", true);
  howTo.frontSprite = HintLayer("HowToFront", "coin", "Dodge and collect", "Avoid the enemies and pick up",
                                "coins and gems on the way down.", "ArrowLast", "Got it  ", false);
}

}  // namespace app
