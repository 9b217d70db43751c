/*
 * Builds the card that asks whether to go on with the round, and the Exp and gem balance pills on
 * the HUD. Both functions create interface objects and store pointers to them in game components:
 * presses go straight to the GameController, and the countdown, price and balance texts are left
 * for the game side to fill. The controller is captured by reference, so it has to live as long as
 * the buttons can be pressed.
 */
#include "app/scenes/continue_offer_panel.h"

#include "app/scenes/round_ui.h"
#include "app/scenes/ui_kit.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/common/currencies.h"
#include "game/content/art/art_keys.h"
#include "game/round/game_controller.h"
#include "game/round/indicator_controller.h"

namespace app {

namespace {
constexpr engine::Color kGold{1, 0.86f, 0.35f, 1};
constexpr engine::Color kPink{1, 0.6f, 0.85f, 1};
}  // namespace

engine::SceneObject& BuildContinueOfferPanel(engine::World& world, game::GameController& controller) {
  // Order 5 lies between the HUD's 0 and the pause screen's 10, so the offer covers the one and is
  // covered by the other.
  engine::Canvas& canvas = ui::MakeCanvas(world, "OfferCanvas", 5);
  engine::SceneObject& offer = ui::MakeStretched(canvas.Object(), "PayOrMenuPanel").Object();
  ui::MakeBackdrop(offer, "Backdrop");
  // Below the HUD's balance pills, so no HUD number peeks out past the card's corners.
  engine::Image& panel = ui::MakePanel(offer, "Panel", {460, 600}, ui::PanelStyle::Light, {0, 30});
  engine::SceneObject& p = panel.Object();
  ui::MakeLabel(p, "Title", "Continue?", {0, -245}, {400, 60}, ui::kTitleSize, ui::PanelStyle::Light).bold =
      true;

  // The countdown in a ring.
  ui::MakeIcon(p, "TimerRing", game::art::keys::kButtonRound, {0, -140}, {130, 130});
  auto& timer = ui::MakeLabel(p, "TimerText", "", {0, -142}, {130, 100}, 64, ui::PanelStyle::Dark);
  timer.bold = true;

  // Text and token form one row: the token spans -95 to -55, and the 160 wide text begins at 25 -
  // 80 = -55, right where the token ends.
  auto& question = ui::MakeLabel(p, "QuestionText", "", {25, -40}, {160, 44}, 30, ui::PanelStyle::Light);
  ui::MakeIcon(p, "QuestionToken", game::currency::kGemIcon, {-75, -40}, {40, 40});

  // Pay: the price on the button with the token it costs.
  engine::Button& pay = ui::MakeButton(p, "ButtonPay", "", {0, 45}, {320, 84});
  pay.onClick.AddListener([&controller] { controller.UserWantstoPay(); });
  ui::MakeLabel(pay.Object(), "Caption", "Pay", {-45, -4}, {140, 60}, 32, ui::PanelStyle::Light).bold = true;
  ui::MakeIcon(pay.Object(), "Token", game::currency::kGemIcon, {45, -4}, {44, 44});
  auto& price =
      ui::MakeLabel(pay.Object(), "PayValueText", "", {95, -4}, {70, 60}, 34, ui::PanelStyle::Light);
  price.bold = true;

  engine::Button& ad = ui::MakeButton(p, "ButtonWatchAd", "", {0, 140}, {320, 84});
  ad.onClick.AddListener([&controller] { controller.WatchAdFunc(); });
  ui::MakeIcon(ad.Object(), "Icon", game::art::keys::kIconPlay, {-118, -4}, {40, 40});
  ui::MakeLabel(ad.Object(), "Caption", "Watch an ad", {22, -4}, {220, 60}, 30, ui::PanelStyle::Light).bold =
      true;

  auto& broke = ui::MakeLabel(p, "YouAreBrokeText", "", {0, 200}, {400, 30}, 20, ui::PanelStyle::Light);
  ui::MakeButton(p, "ButtonNoThanks", "No thanks", {0, 250}, {260, 66}, ui::ButtonStyle::Secondary)
      .onClick.AddListener([&controller] { controller.UserDoesnotWantstoPay(); });

  // Hidden by its root and not by its canvas; this root is also what the controller, and later the
  // player and the clones, are given.
  offer.SetActive(false);
  controller.payorMenuPanel = &offer;
  controller.questionOVKText = &question;
  controller.payValueText = &price;
  controller.timerForADText = &timer;
  controller.youAreBrokeText = &broke;
  controller.ADButton = &ad.Object();
  return offer;
}

void AddHudBalances(engine::SceneObject& hud, game::GameController& controller) {
  using round_ui::Box;
  auto& expPill = round_ui::Image(hud, "ExpPill", {{1, 0}, {1, 0}, {-88, 130}, {140, 48}},
                                  game::art::keys::kHudPill, engine::Color::White(), true);
  round_ui::Image(expPill.Object(), "Icon", {{0, 0.5f}, {0, 0.5f}, {28, 0}, {34, 34}},
                  game::currency::kExpIcon);
  auto& expText =
      round_ui::Label(expPill.Object(), "TextCoin", {{0, 0}, {1, 1}, {16, 0}, {-32, 0}}, "0", 24, kGold);
  // On the 960 high reference screen this pill ends at 186 + 24 = 210, just where the offer card
  // begins (480 + 30 - 300 = 210). Moving the pill down or the card up makes them overlap.
  auto& balancePill = round_ui::Image(hud, "BalancePill", {{1, 0}, {1, 0}, {-88, 186}, {140, 48}},
                                      game::art::keys::kHudPill, engine::Color::White(), true);
  round_ui::Image(balancePill.Object(), "Icon", {{0, 0.5f}, {0, 0.5f}, {28, 0}, {34, 34}},
                  game::currency::kGemIcon);
  // Starts as a dash and not as 0, so a balance that is not filled in yet does not read as an
  // empty one.
  auto& balanceText = round_ui::Label(balancePill.Object(), "TextpreOVK", {{0, 0}, {1, 1}, {16, 0}, {-32, 0}},
                                      "-", 24, kPink);
  round_ui::Label(hud, "BalancesCaption", {{1, 0}, {1, 0}, {-88, 100}, {150, 18}}, "Balance", 15,
                  {1, 1, 1, 0.75f}, false);
  auto& indicators = hud.AddComponent<game::IndicatorController>();
  indicators.gameController = &controller;
  indicators.textCoin = &expText;
  indicators.textpreOVK = &balanceText;
}

}  // namespace app
