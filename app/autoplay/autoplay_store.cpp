/*
 * Drives one store visit as a state machine stepped from a frame-start hook. Each Tick looks at
 * the current stage, presses at most one control, and moves on when the press lands or when the
 * scene, store or popup shows the awaited state. Choose settles the target skin, its price and the
 * starting balance once, and the later stages compare against those values. A purchase counts only
 * when the skin appears among the owned ones, not when the pay button is pressed. Finish prints
 * the result line and parks the machine in Done, also when a stage overruns its time.
 */
#include "app/autoplay/autoplay_store.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/script_targets.h"
#include "engine/ui/text.h"
#include "game/data/game_data_manager.h"
#include "game/store/skin_holder.h"
#include "game/store/skin_store_indicator.h"
#include "game/store/store_controller.h"
#include "sdk/popups/orvik_pay.h"

namespace app {

namespace {

constexpr double kThinkSeconds = 0.6;  // a person's pause before the next press
constexpr double kGiveUpSeconds = 20;  // a stage that makes no progress for this long ends the visit
constexpr double kBalanceSeconds = 4;  // how long the menu's balance may take to show the new figure

game::StoreController* Store(engine::World& world) {
  engine::SceneObject* object = world.Find("StoreController");
  return object ? object->GetComponent<game::StoreController>() : nullptr;
}

// The whole text must be one number that fits an int: "1200" gives 1200, while "1,200", an empty
// string or an overflowing figure gives nullopt.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

StoreAutoplay::StoreAutoplay(engine::World& world, std::FILE* out)
    : world_(world), out_(out), locator_(engine::UiClickLocator(world)) {
  // The hook captures this, so the destructor has to remove it before the object goes away.
  hook_ = world_.AddFrameStartHook([this] { Tick(); });
}

StoreAutoplay::~StoreAutoplay() {
  world_.RemoveFrameStartHook(hook_);
}

// False means nothing was injected, so most callers keep their stage and try again on a later
// frame.
bool StoreAutoplay::Click(const char* name) {
  const engine::ClickTarget target = locator_(name);
  if (target.status != engine::ClickTarget::Status::Ready) return false;
  engine::Input::InjectTap(target.point.x, target.point.y);
  return true;
}

// The backend balance as the screen shows it (the "CoinBalance" pill of the menu and the store).
std::optional<int> StoreAutoplay::ShownBalance() const {
  // A missing pill, child or label gives nullopt instead of 0, which lets the Choose stage wait
  // for a readable figure.
  engine::SceneObject* pill = world_.Find("CoinBalance");
  engine::SceneObject* value = pill ? pill->FindChild("Value") : nullptr;
  auto* label = value ? value->GetComponent<engine::Text>() : nullptr;
  return label ? ParseInt(label->text) : std::nullopt;
}

void StoreAutoplay::Tick() {
  if (stage_ == Stage::Done) return;
  const double now = world_.Time().unscaledTime;
  // The pause holds back the stage checks as well as the presses. Stages that only wait leave
  // lastAction_ alone and so poll every frame.
  if (now - lastAction_ < kThinkSeconds) return;
  const std::string& scene = world_.ActiveScene().Name();
  const Stage before = stage_;
  // Time counts from the last stage change, not the last press. Browse must therefore reach its
  // card within 20 s, about 33 presses at 0.6 s each.
  if (now - stageSince_ > kGiveUpSeconds) {
    engine::log::Warning("autoplay: the store visit made no progress; going on with rounds");
    Finish(now);
    return;
  }
  switch (stage_) {
    case Stage::OpenStore:
      // The first-entry how-to overlay covers the menu until its arrows are pressed.
      if (scene == "MenuScene" && (Click("ArrowLast") || Click("ArrowFirst"))) {
        lastAction_ = now;
        break;
      }
      if (scene == "MenuScene" && Click("ButtonStore")) lastAction_ = now;
      if (scene == "StoreScene") stage_ = Stage::Choose;
      break;
    case Stage::Choose: {
      game::StoreController* store = Store(world_);
      if (store == nullptr || store->indicators.empty() || !ShownBalance()) break;
      Choose(*store);
      break;
    }
    case Stage::Browse: {
      game::StoreController* store = Store(world_);
      if (store == nullptr) break;
      const int picked = store->PickedIndex();
      // Compares a skin id with a position in the row, so browsing relies on the two being equal.
      if (picked == target_) {
        if (Click("ButtonSelect")) {
          lastAction_ = now;
          stage_ = Stage::Confirm;
        }
        break;
      }
      // The shorter way round the row.
      const int ahead = (target_ - picked + skins_) % skins_;
      // With 10 cards, going from 8 to 1 gives ahead = 3, and 3 <= 7 presses next; going from 1 to
      // 8 gives 7 against 3 and presses previous. Adding skins_ keeps the remainder from going
      // negative.
      if (Click(ahead <= skins_ - ahead ? "ButtonNext" : "ButtonPrevious")) lastAction_ = now;
      break;
    }
    case Stage::Confirm:
      if (Click("PayButton")) {
        lastAction_ = now;
        ++payPresses_;
        stage_ = Stage::AwaitPurchase;
      }
      break;
    case Stage::AwaitPurchase: {
      // Ownership is checked before the popup, so a completed purchase is never taken for a
      // refusal.
      const std::vector<std::int32_t>& owned = GameDataManager::Instance()->GetSkins();
      if (std::find(owned.begin(), owned.end(), target_) != owned.end()) {
        bought_ = true;
        stage_ = Stage::BackToMenu;  // the store goes back to the menu by itself
        break;
      }
      // This runs at least 0.6 s after the pay press, which gives the popup time to leave Ready;
      // seen sooner, that status could be left over from before the press.
      auto* popup = OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get();
      if (popup && popup->Status == OrvikSDK::TransactionStatus::Ready) {
        // Refused: the popup is ready again. Cancel it and leave the store.
        engine::log::Info("autoplay: the purchase of skin {} was refused", target_);
        if (Click("CancelButton")) lastAction_ = now;
        stage_ = Stage::BackToMenu;
      }
      break;
    }
    case Stage::BackToMenu:
      if (scene == "MenuScene") {
        stage_ = Stage::Report;
      } else if (scene == "StoreScene" && !bought_ &&
                 OrvikSDK::OrvikPay::CurrentConfirmationPopup.Get() == nullptr) {
        if (Click("ButtonBack")) lastAction_ = now;
      }
      break;
    case Stage::Report: {
      const std::optional<int> shown = ShownBalance();
      // A balance of 500 and a price of 120 wait for 380; without a purchase the figure must be
      // unchanged.
      const int expected = balanceBefore_ - (bought_ ? price_ : 0);
      if ((shown && *shown == expected) || now - stageSince_ > kBalanceSeconds) Finish(now);
      break;
    }
    case Stage::Done:
      break;
  }
  if (stage_ != before) stageSince_ = now;
}

void StoreAutoplay::Choose(game::StoreController& store) {
  skins_ = static_cast<int>(store.indicators.size());
  balanceBefore_ = ShownBalance().value_or(0);
  int cheapestUnowned = std::numeric_limits<int>::max();
  for (const game::SkinStoreIndicator* card : store.indicators) {
    const game::Skin& skin = card->skin;
    if (skin.IsBackendSkin() || card->state != game::SkinStoreIndicator::State::NonPurchased) continue;
    cheapestUnowned = std::min(cheapestUnowned, skin.price);
    // The first affordable card is taken because target_ is still -1; after that only a strictly
    // lower price replaces it, so the earlier of two equal prices wins.
    if (skin.price <= balanceBefore_ && (target_ < 0 || skin.price < price_)) {
      target_ = skin.id;
      price_ = skin.price;
    }
  }
  if (target_ >= 0) {
    stage_ = Stage::Browse;
    return;
  }
  if (cheapestUnowned == std::numeric_limits<int>::max())
    engine::log::Info("autoplay: every local skin is owned already; nothing to buy");
  else
    engine::log::Info(
        "autoplay: the cheapest skin not owned costs {} coins, the balance is {}; nothing to buy",
        cheapestUnowned, balanceBefore_);
  price_ = 0;
  stage_ = Stage::BackToMenu;
}

void StoreAutoplay::Finish(double now) {
  // If no balance is readable, the expected one is printed instead.
  const int balance = ShownBalance().value_or(balanceBefore_ - (bought_ ? price_ : 0));
  const int selected = GameDataManager::Instance()->GetCurrentSkinID();
  const std::string bought = bought_ ? std::to_string(target_) : "none";
  std::fprintf(out_, "store: skins=%d bought=%s price=%d balance=%d selected=%d\n", skins_, bought.c_str(),
               bought_ ? price_ : 0, balance, selected);
  std::fflush(out_);
  stage_ = Stage::Done;
  stageSince_ = now;
}

}  // namespace app
