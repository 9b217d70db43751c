/*
 * Builds the skin store and wires its controls to one StoreController. The controller gets an
 * empty row and a card template to fill it with, and the arrows, the main button and the swipe
 * component all work through it. The balance, the message box and the debug panel have their own
 * controllers, each given the labels or objects it works on. Helpers are called in drawing order,
 * so what is added later lies over what came before.
 */
#include "app/scenes/store_scene.h"

#include "app/scenes/shell_services.h"
#include "app/scenes/store_entrance.h"
#include "app/scenes/ui_kit.h"
#include "engine/input/input.h"
#include "engine/render/art/runtime_pictures.h"
#include "engine/ui/input_field.h"
#include "game/content/art/art_keys.h"
#include "game/content/art/generators.h"
#include "game/round/indicator_controller.h"
#include "game/shell/scene_music.h"
#include "game/shell/scene_names.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"
#include "game/store/access_tok.h"
#include "game/store/allert_message_controller.h"
#include "game/store/skin_store_indicator.h"
#include "game/store/store_controller.h"
#include "game/store/swipe.h"

namespace app {
namespace {

using engine::SceneObject;
using engine::Vec2;
using ui::PanelStyle;

// The debug token panel is for development builds only (a release build has no way to open it).
#ifdef NDEBUG
constexpr bool kDevelopmentBuild = false;
#else
constexpr bool kDevelopmentBuild = true;
#endif
constexpr const char* kDebugPanelKey = "F9";

constexpr Vec2 kCardSize{220, 300};
// Cards 220 wide at this spacing leave a gap of 20. A neighbour centred at 240 runs from 130 to
// 350, so 140 of its units fit before the 540-wide row ends at 270 and the rest lies outside.
constexpr float kCardSpacing = 240;  // canvas units between neighbouring cards
// The rise adds up with distance: a card two steps from the middle is 480 to the side and 72
// higher.
constexpr float kCardRise = -36;     // each step away from the middle lifts a card (y grows down)
constexpr float kCardsY = -40;

void PlayClick() {
  if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
}

// One card: the skin's picture on a dark panel; a lock and the price under it until it is owned.
engine::Template CardTemplate() {
  // The function captures nothing and uses only constants, so the template can safely outlive
  // BuildStoreScene.
  return engine::Template("SkinCard", [](SceneObject& card) {
    auto& rect = card.AddComponent<engine::RectTransform>();
    rect.sizeDelta = kCardSize;
    auto& back = card.AddComponent<engine::Image>();
    back.sprite = "panel";
    back.type = engine::Image::Type::Sliced;
    // The back takes no touches, so it does not catch input meant for something else.
    back.raycastTarget = false;
    ui::MakeIcon(card, "ImageSkin", "", {0, -24}, {120, 120});
    ui::MakeIcon(card, "ImageLock", "icon_lock", {72, -112}, {48, 48});
    ui::MakeLabel(card, "TextStatus", "", {0, 62}, {200, 30}, 20);
    // The coin and the amount hang under one element, so the whole price can be hidden in one
    // step.
    SceneObject& price = ui::MakeElement(card, "PriceValue", {0, 100}, {200, 50}).Object();
    ui::MakeIcon(price, "ImageCoin", "token", {-34, 0}, {40, 40});
    auto& value = ui::MakeLabel(price, "TextPrice", "0", {22, 0}, {90, 44}, ui::kCaptionSize,
                                PanelStyle::Dark, engine::TextAnchor::MiddleLeft);
    value.bold = true;
    // Only the two shifts are set here. The pictures and labels above are not handed over, so take
    // care when renaming a child: its name is the only handle given to it.
    auto& indicator = card.AddComponent<game::SkinStoreIndicator>();
    indicator.shiftByX = kCardSpacing;
    indicator.shiftByY = kCardRise;
  });
}

// The arrow icon points right; the previous button's copy is mirrored once per run.
constexpr const char* kArrowLeft = "store_arrow_left";

void EnsureLeftArrow() {
  // Later visits to the store stop here, so the icon set is painted again only while the mirrored
  // picture is still absent.
  if (engine::art::RuntimePictures::Has(kArrowLeft)) return;
  engine::art::ArtBook icons;
  game::art::PaintIcons(icons);
  const engine::art::ArtImage* arrow = icons.Find(game::art::keys::kIconArrow);
  if (arrow == nullptr) return;
  // This refers to a picture inside the local icon book, so the pixels must be copied before the
  // function ends.
  const engine::Bitmap& right = arrow->image;
  engine::Bitmap left(right.Width(), right.Height());
  // Each row is reversed and keeps its height: in a picture 64 wide, column 0 goes to 63 and
  // column 63 to 0.
  for (int y = 0; y < right.Height(); ++y)
    for (int x = 0; x < right.Width(); ++x)
      left.Set(right.Width() - 1 - x, y, right.At(x, y));
  engine::art::RuntimePictures::Add(kArrowLeft, std::move(left));
}

// The click is left to the caller, which adds its listener to the returned button.
engine::Button& MakeRoundButton(SceneObject& parent, const char* name, const char* icon, Vec2 position) {
  SceneObject& object = ui::MakeElement(parent, name, position, {76, 76}).Object();
  auto& back = object.AddComponent<engine::Image>();
  back.sprite = "button_round";
  auto& button = object.AddComponent<engine::Button>();
  button.targetGraphic = &back;
  ui::MakeIcon(object, "Icon", icon, {0, -2}, {40, 40});
  return button;
}

// The backend coin balance, with a red frame behind it that blinks when coins are short.
void AddBalance(engine::World& world, SceneObject& screen) {
  // The frame shares the pill's centre and is added first, so it lies behind. At 236 x 78 against
  // 220 x 64 it shows as a rim, 8 wide at the sides and 7 above and below.
  SceneObject& error = ui::MakeElement(screen, "CoinIndicatorError", {150, -420}, {236, 78}).Object();
  auto& glow = error.AddComponent<engine::Image>();
  glow.sprite = "hud_pill";
  glow.type = engine::Image::Type::Sliced;
  glow.color = {0.95f, 0.25f, 0.3f, 1};
  glow.raycastTarget = false;
  // Only the image is switched off; the object stays active.
  glow.SetEnabled(false);
  SceneObject& pill = ui::MakeElement(screen, "CoinBalance", {150, -420}, {220, 64}).Object();
  auto& back = pill.AddComponent<engine::Image>();
  back.sprite = "hud_pill";
  back.type = engine::Image::Type::Sliced;
  back.raycastTarget = false;
  ui::MakeIcon(pill, "Icon", "token", {-78, 0}, {48, 48});
  // The dots stand in for the amount until a balance is written.
  auto& value = ui::MakeLabel(pill, "Value", "...", {22, 0}, {150, 50}, ui::kCaptionSize, PanelStyle::Dark,
                              engine::TextAnchor::MiddleLeft);
  value.bold = true;
  auto& balances = world.CreateObject("IndicatorController").AddComponent<game::IndicatorController>();
  balances.textpreOVK = &value;
}

void AddAllertBox(SceneObject& controllerObject, SceneObject& screen) {
  SceneObject& box = ui::MakeStretched(screen, "AllertBox").Object();
  ui::MakeBackdrop(box, "Backdrop");
  ui::MakePanel(box, "Card", {420, 260}, PanelStyle::Light);
  SceneObject& card = *box.FindChild("Card");
  // The controller sits on the store's object, not on the box, so it stays active while the box is
  // hidden.
  auto& alert = controllerObject.AddComponent<game::AllertMessageController>();
  alert.canvas = box;
  auto& title = ui::MakeLabel(card, "Title", "", {0, -60}, {380, 56}, ui::kTitleSize, PanelStyle::Light);
  title.bold = true;
  alert.textTitle = title;
  alert.textContext = ui::MakeLabel(card, "Context", "", {0, 0}, {380, 40}, ui::kBodySize, PanelStyle::Light);
  engine::Ref<game::AllertMessageController> ref(alert);
  ui::MakeButton(card, "ButtonOk", "OK", {0, 80}, {180, 64}).onClick.AddListener([ref] {
    if (ref) ref->Hide();
  });
  box.SetActive(false);
}

// Opens and closes the debug token panel with a key.
class DebugPanelKey : public engine::Component {
 public:
  engine::Ref<SceneObject> panel;
  void EveryFrame() override {
    // The panel's own active flag is flipped, so the same key opens and closes it.
    if (!engine::Input::GetKeyDown(kDebugPanelKey)) return;
    if (SceneObject* shown = panel.Get()) shown->SetActive(!shown->ActiveSelf());
  }
};

void AddDebugPanel(engine::World& world, SceneObject& screen) {
  ui::MakePanel(screen, "AccessTokPanel", {460, 150}, PanelStyle::Dark, {0, 370});
  SceneObject& panel = *screen.FindChild("AccessTokPanel");
  ui::MakeLabel(panel, "Caption", "Access token", {-100, -44}, {200, 30}, 20, PanelStyle::Dark,
                engine::TextAnchor::MiddleLeft)
      .color = ui::kTextMuted;
  SceneObject& fieldObject = ui::MakeElement(panel, "TokenField", {90, -44}, {240, 40}).Object();
  auto& fieldBack = fieldObject.AddComponent<engine::Image>();
  fieldBack.sprite = "hud_pill";
  fieldBack.type = engine::Image::Type::Sliced;
  auto& field = fieldObject.AddComponent<engine::InputField>();
  field.textComponent = ui::MakeLabel(fieldObject, "Text", "", {0, 0}, {220, 34}, 20);
  field.placeholder = ui::MakeLabel(fieldObject, "Placeholder", "", {0, 0}, {220, 34}, 20);
  auto& ids = ui::MakeLabel(panel, "CollectionIDs", "Collectibles:", {0, 20}, {420, 60}, 20, PanelStyle::Dark,
                            engine::TextAnchor::UpperLeft);
  auto& tok = panel.AddComponent<game::AccessTok>();
  tok.input = field;
  tok.textt = ids;
  // The key watcher gets an object of its own because the panel starts inactive and could not be
  // relied on to wake itself.
  world.CreateObject("DebugPanelKey").AddComponent<DebugPanelKey>().panel = panel;
  panel.SetActive(false);
}

}  // namespace

// Layout, top to bottom (y grows downwards from the centre): back button and balance -420, title
// -330, the cards' row around -40 (the picked card in the middle, its neighbours 240 to each side
// and 36 higher per step), previous / main / next buttons 250; a message box over everything.
void BuildStoreScene(engine::World& world) {
  AddShellServices(world);
  // Repeated here so that the store also works when it is opened without passing through the menu.
  EnsureSkinHolder(world);
  auto& scenes = world.CreateObject("ScenesController").AddComponent<ScenesController>();
  world.CreateObject("SceneMusic").AddComponent<SceneMusic>();

  engine::Canvas& canvas = ui::MakeCanvas(world, "StoreCanvas");
  SceneObject& screen = canvas.Object();
  ui::MakeScreenBackground(screen);
  AddBalance(world, screen);
  engine::Ref<ScenesController> flow(scenes);
  MakeRoundButton(screen, "ButtonBack", "icon_home", {-200, -420}).onClick.AddListener([flow] {
    PlayClick();
    if (ScenesController* target = flow.Get()) target->ChangeSceneWithDelay(SceneNames::MenuScene);
  });
  ui::MakeLabel(screen, "Title", "Skins", {0, -330}, {400, 64}, 48).bold = true;

  SceneObject& cards = ui::MakeElement(screen, "Cards", {0, kCardsY}, {540, 400}).Object();

  SceneObject& controllerObject = world.CreateObject("StoreController");
  auto& store = controllerObject.AddComponent<game::StoreController>();
  // The row is empty at this point; the store needs both the row and the template before it can
  // make cards.
  store.canvas = cards;
  store.skinIndicator = CardTemplate();
  engine::Ref<game::StoreController> ref(store);
  // The mirrored picture is registered before the previous button names it.
  EnsureLeftArrow();
  MakeRoundButton(screen, "ButtonPrevious", kArrowLeft, {-190, 250}).onClick.AddListener([ref] {
    PlayClick();
    if (ref) ref->SkinPrevious();
  });
  MakeRoundButton(screen, "ButtonNext", "icon_arrow", {190, 250}).onClick.AddListener([ref] {
    PlayClick();
    if (ref) ref->SkinNext();
  });
  engine::Button& main = ui::MakeButton(screen, "ButtonSelect", "Select", {0, 250}, {240, 84});
  main.onClick.AddListener([ref] {
    PlayClick();
    if (ref) ref->SkinSelect();
  });
  // The store holds the caption, so the same button can show something other than "Select".
  store.ButtonSelector = ui::ButtonCaption(main);
  ui::MakeLabel(screen, "Hint", "Swipe or use the arrows to browse", {0, 330}, {460, 34}, 20).color =
      ui::kTextMuted;
  // Swipe keeps a plain pointer to the store; both are on the same object, so they share its
  // lifetime.
  controllerObject.AddComponent<game::Swipe>().storeController = &store;
  // Added after the cards and buttons so that its full-screen backdrop covers them.
  AddAllertBox(controllerObject, screen);
  // A plain if on a constant keeps the debug panel code compiling in release builds, where it is
  // not run.
  if (kDevelopmentBuild) AddDebugPanel(world, screen);
}

}  // namespace app
