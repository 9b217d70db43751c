/*
 * Builds the screen shown after a round and wires it to one IndicatorController, which receives
 * the labels and buttons it works with. RewardsGo and RewardsTaken share that controller, so it is
 * created before them. The collect and ad buttons call RewardsGo, while the shop buttons call the
 * controller itself. These listeners hold engine::Ref handles and test them on a press, so a press
 * after the component is gone does nothing.
 */
#include "app/scenes/game_over_scene.h"

#include "app/scenes/leaderboard_scene.h"
#include "app/scenes/shell_services.h"
#include "app/scenes/ui_kit.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/common/currencies.h"
#include "game/common/scene_names.h"
#include "game/content/art/art_keys.h"
#include "game/leaderboards/round_best_reporter.h"
#include "game/round/ads_manager.h"
#include "game/round/indicator_controller.h"
#include "game/round/round_rewards.h"

namespace app {

namespace {

using engine::SceneObject;
using ui::PanelStyle;
namespace currency = game::currency;

// Gold marks Exp, round coins and the best score; pink marks the amounts shown with the gem icon.
constexpr engine::Color kGold{1, 0.86f, 0.35f, 1};
constexpr engine::Color kPink{1, 0.6f, 0.85f, 1};

// An icon with a number beside it; returns the number's label.
engine::Text& IconValue(SceneObject& parent, const char* name, std::string_view icon, engine::Vec2 position,
                        engine::Color color) {
  // Inside the 170-wide holder the icon covers -75 to -35 and the label -35 to 75. The label is
  // aligned left, so the number starts right beside the icon however many digits it has.
  SceneObject& holder = ui::MakeElement(parent, name, position, {170, 56}).Object();
  auto& back = holder.AddComponent<engine::Image>();
  back.sprite = game::art::keys::kHudPill;
  back.type = engine::Image::Type::Sliced;
  // The plate is decoration, so it must not catch presses.
  back.raycastTarget = false;
  ui::MakeIcon(holder, "Icon", icon, {-55, 0}, {40, 40});
  auto& value = ui::MakeLabel(holder, "Value", "0", {20, 0}, {110, 48}, ui::kCaptionSize, PanelStyle::Dark,
                              engine::TextAnchor::MiddleLeft);
  value.bold = true;
  value.color = color;
  return value;
}

// A small shop button: caption above, price below.
engine::Button& ShopButton(SceneObject& parent, const char* name, std::string_view icon,
                           const std::string& caption, const std::string& price, engine::Vec2 position) {
  // The built-in caption is left empty, as two labels of different sizes take its place. From top
  // to bottom the icon covers -46 to -6, the caption -3 to 23 and the price 23 to 45, within a
  // button that reaches from -54 to 54.
  engine::Button& button = ui::MakeButton(parent, name, "", position, {116, 108}, ui::ButtonStyle::Secondary);
  ui::MakeIcon(button.Object(), "Icon", icon, {0, -26}, {40, 40});
  ui::MakeLabel(button.Object(), "Caption", caption, {0, 10}, {112, 26}, 20, PanelStyle::Light).bold = true;
  ui::MakeLabel(button.Object(), "Price", price, {0, 34}, {112, 22}, 17, PanelStyle::Light);
  return button;
}

}  // namespace

void BuildGameOverScene(engine::World& world) {
  AddShellServices(world);
  world.CreateObject("RoundBestReporter").AddComponent<RoundBestReporter>().leaderboardID = kLeaderboardId;
  SceneObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.SetTag(engine::Camera::kMainCameraTag);
  cameraObject.AddComponent<engine::Camera>().backgroundColor = ui::kScreenBack;
  AdsManager::Instance();

  engine::Canvas& canvas = ui::MakeCanvas(world, "GameOverCanvas");
  SceneObject& screen = canvas.Object();
  // Sits on the canvas object and is made before the widgets, because their addresses are stored
  // in it as they are built. It does not own them; they belong to the scene objects.
  auto& indicators = screen.AddComponent<game::IndicatorController>();

  // Balances across the top: Exp and the backend coins.
  indicators.textCoin = &IconValue(screen, "ExpBalance", currency::kExpIcon, {-120, -420}, kGold);
  engine::Text& balance = IconValue(screen, "CoinBalance", currency::kGemIcon, {120, -420}, kPink);
  balance.text = "-";  // until the backend answers
  indicators.textpreOVK = &balance;
  // No pointer to this cross is handed over. It can be found by the shared name constant, so the
  // name has to stay the same as the one other code uses.
  auto& xpError = ui::MakeIcon(screen, game::object_names::kXPIndicatorError, game::art::keys::kIconCross,
                               {-215, -420}, {36, 36});
  xpError.color = {0.95f, 0.25f, 0.3f, 1};
  // Switches off the image but leaves its object active, so the mark is hidden until something
  // enables it.
  xpError.SetEnabled(false);

  engine::Image& panel = ui::MakePanel(screen, "Panel", {470, 600}, PanelStyle::Dark, {0, 10});
  SceneObject& p = panel.Object();
  ui::MakeLabel(p, "Title", "Game over", {0, -250}, {400, 64}, 48).bold = true;
  auto& score = ui::MakeLabel(p, "TextValue", "", {0, -170}, {400, 100}, 84);
  score.bold = true;
  indicators.textValue = &score;
  indicators.textScoreResult = &ui::MakeLabel(p, "TextScoreResult", "", {0, -100}, {400, 34}, ui::kBodySize);
  ui::MakeIcon(p, "Trophy", game::art::keys::kIconTrophy, {-120, -55}, {38, 38});
  auto& best = ui::MakeLabel(p, "TextScoreResultBest", "", {20, -55}, {260, 36}, ui::kBodySize);
  best.color = kGold;
  indicators.textScoreResultBest = &best;

  ui::MakeLabel(p, "RoundCaption", "This round", {0, 5}, {300, 30}, 22).color = ui::kTextMuted;
  // These two show what the last round brought, apart from the total balances at the top, and so
  // go into fields of their own.
  indicators.textCoinLastRound = &IconValue(p, "CoinsLastRound", currency::kRoundCoinIcon, {-95, 55}, kGold);
  indicators.textpreOVKLastRound = &IconValue(p, "TokensLastRound", currency::kGemIcon, {95, 55}, kPink);

  auto& rewards = screen.AddComponent<game::RewardsGo>();
  rewards.indicatorController = &indicators;
  screen.AddComponent<game::RewardsTaken>().indicatorController = &indicators;

  // A handle is captured instead of a plain reference, because the component may be gone by the
  // time a listener runs.
  engine::Ref<game::RewardsGo> rewardsRef(rewards);
  engine::Button& collect = ui::MakeButton(p, "ButtonCollect", "Collect", {0, 150}, {320, 84});
  collect.onClick.AddListener([rewardsRef] {
    // Booking() guards both buttons: if Collect has started a booking, a second press, or one on
    // "Watch an ad", is ignored while it lasts.
    if (game::RewardsGo* r = rewardsRef.Get(); r && !r->Booking()) r->Reward();
  });
  engine::Button& watch =
      ui::MakeButton(p, "ButtonWatchAd", "", {0, 245}, {320, 76}, ui::ButtonStyle::Secondary);
  ui::MakeIcon(watch.Object(), "Icon", game::art::keys::kIconPlay, {-118, -3}, {36, 36});
  ui::MakeLabel(watch.Object(), "Caption", "Watch an ad", {20, -3}, {220, 56}, 28, PanelStyle::Light).bold =
      true;
  watch.onClick.AddListener([rewardsRef] {
    if (game::RewardsGo* r = rewardsRef.Get(); r && !r->Booking()) r->WatchAdd();
  });
  // These take the scene objects, not the Button components, so the icon and caption go along when
  // a button is hidden.
  indicators.loseButton = &collect.Object();
  indicators.watchAD = &watch.Object();

  // The shop: Exp for backend coins, energy and boosters for Exp.
  engine::Ref<game::IndicatorController> shop(indicators);
  // The four buttons stand 126 apart and are 116 wide, which leaves gaps of 10. The outer edges
  // lie at 189 + 58 = 247, inside the 270 that half of a 540-wide screen offers. The amounts are
  // turned into text once, here, so a later change of the controller's fields does not reach these
  // labels by itself.
  ShopButton(screen, "ButtonExchange", currency::kExpIcon, "+" + currency::ExpText(indicators.amountOfXP),
             currency::GemText(static_cast<long long>(indicators.amountOfOVK)), {-189, 395})
      .onClick.AddListener([shop] {
        if (shop) shop->ExchangeToExp();
      });
  ShopButton(screen, "ButtonBuyEnergy", game::art::keys::kIconEnergy, "Energy",
             currency::ExpText(indicators.valueLive), {-63, 395})
      .onClick.AddListener([shop] {
        // Buys one unit per press, as do the two booster buttons.
        if (shop) shop->BuyLives(1);
      });
  ShopButton(screen, "ButtonBuyClone", game::art::keys::kIconClone, "Clone",
             currency::ExpText(indicators.valueClone), {63, 395})
      .onClick.AddListener([shop] {
        if (shop) shop->BuyBuffClone(1);
      });
  ShopButton(screen, "ButtonBuyDestroy", game::art::keys::kIconDestroy, "Destroy",
             currency::ExpText(indicators.valueDestroy), {189, 395})
      .onClick.AddListener([shop] {
        if (shop) shop->BuyBuffDestroy(1);
      });
}

}  // namespace app
