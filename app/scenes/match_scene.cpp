/*
 * Puts together the two-player round: BuildMatch creates the match itself, and the code around it
 * builds the screens and hands their labels, buttons and panels to the match's controllers.
 * Control comes back through button listeners, which reach the controllers through Refs. The skin
 * preference and the sounds adapter are set up before BuildMatch runs, and the HUD, the note and
 * the panels need the controller it returns. One leave action serves the note and all three result
 * panels. The note, the pause canvas and the result panels are built hidden.
 */
#include "app/scenes/match_scene.h"

#include "app/scenes/match_sounds_adapter.h"
#include "app/scenes/round_ui.h"
#include "app/scenes/shell_services.h"
#include "app/scenes/ui_kit.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/indicator_controller_multiplayer.h"
#include "game/multiplayer/match_builder.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_notes.h"
#include "game/multiplayer/pause_controller_multiplayer.h"
#include "game/multiplayer/remote_call_watch.h"
#include "game/shell/music_play_interface.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"
#include "game/store/skin_editor.h"

namespace app {

namespace {

using engine::SceneObject;
using round_ui::Box;

constexpr engine::Color kGold{1, 0.86f, 0.35f, 1};

// A buff button: a disc with the buff's icon, its price on a badge, and under it the five
// cooldown labels (two minute digits, the separator that also reads READY or POOR, two second
// digits).
struct BuffControls {
  engine::Button* button;
  engine::Text* price;
  // In reading order: 0 and 1 are the minute digits, 2 the separator, 3 and 4 the second digits.
  // WireBuffs relies on this order. The pointers do not own the labels, which belong to the scene.
  engine::Text* labels[5];
};

// Here x is a fraction of the HUD's width: 0.2 puts the centre at 108 of the 540 reference units,
// 0.8 at 432. The disc hangs from the bottom edge with its centre 118 above it, which leaves room
// for the cooldown labels, centred 44 above the edge (118 - 52 - 22).
BuffControls MakeBuffButton(SceneObject& hud, const std::string& name, const std::string& icon, float x,
                            std::function<void()> press) {
  SceneObject& holder = round_ui::Element(hud, name, {{x, 1}, {x, 1}, {0, -118}, {104, 104}});
  auto& back = holder.AddComponent<engine::Image>();
  back.sprite = "booster_back";
  auto& button = holder.AddComponent<engine::Button>();
  button.targetGraphic = &back;
  button.onClick.AddListener(std::move(press));
  round_ui::Image(holder, "Frame", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, "booster_frame");
  round_ui::Image(holder, "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {60, 60}}, icon);
  auto& badge = round_ui::Image(holder, "Badge", {{1, 0}, {1, 0}, {-8, 10}, {44, 44}}, "badge");
  auto& price = round_ui::Label(badge.Object(), "Price", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, "1", 22);
  round_ui::Image(holder, "PriceCoin", {{0, 0}, {0, 0}, {10, 10}, {30, 30}}, "coin");
  BuffControls controls{&button, &price, {}};
  // Under the disc: "00:29" while it cools down, "READY" / "POOR" on the separator (empty until
  // the buffs controller writes it).
  const float offsets[5] = {-39, -21, 0, 21, 39};
  // The separator's box (-48 to 48) overlaps those of the digits (-49 to -11 and 11 to 49),
  // because READY or POOR needs the room that a mere separator does not. The digits are named by
  // index, so the names run Digit0, Digit1, Separator, Digit3, Digit4.
  for (int i = 0; i < 5; ++i) {
    const bool separator = i == 2;
    controls.labels[i] = &round_ui::Label(
        holder, separator ? "Separator" : "Digit" + std::to_string(i),
        {{0.5f, 1}, {0.5f, 1}, {offsets[i], 22}, {separator ? 96.0f : 20.0f, 30}}, "", 22, kGold);
  }
  return controls;
}

// Connects both buttons' parts to the controller's separate clone and destroy fields. The label
// pointers must be filled in already, since they are copied here once.
void WireBuffs(game::BuffsControllerMultiplayer& buffs, const BuffControls& clone,
               const BuffControls& destroy) {
  buffs.buffCloneGO = clone.button;
  buffs.buffDestroyGO = destroy.button;
  buffs.buffClonePriceText = clone.price;
  buffs.buffDestroyPriceText = destroy.price;
  // Addresses of the controller's fields, listed in the order of BuffControls::labels so that one
  // index serves both sides; the "Bla" field is the separator at index 2. A changed order still
  // compiles but puts digits in the wrong places.
  engine::Ref<engine::Text>* cloneSlots[5] = {
      &buffs.buffCloneCooldownMinOneText, &buffs.buffCloneCooldownMinTwoText, &buffs.buffCloneCooldownBlaText,
      &buffs.buffCloneCooldownSecOneText, &buffs.buffCloneCooldownSecTwoText};
  engine::Ref<engine::Text>* destroySlots[5] = {
      &buffs.buffDestroyCooldownMinOneText, &buffs.buffDestroyCooldownMinTwoText,
      &buffs.buffDestroyCooldownBlaText, &buffs.buffDestroyCooldownSecOneText,
      &buffs.buffDestroyCooldownSecTwoText};
  for (int i = 0; i < 5; ++i) {
    *cloneSlots[i] = clone.labels[i];
    *destroySlots[i] = destroy.labels[i];
  }
}

// Back to the menu from a result panel or the note: the scores are kept, the room is left.
std::function<void()> LeaveMatch(engine::Ref<game::GameControllerMultiplayer> controller,
                                 engine::Ref<ScenesController> flow) {
  // The returned action is copied into several buttons, so it captures Refs by value and keeps no
  // state of a particular panel. Each target is checked on its own: with the controller gone, the
  // menu still opens.
  return [controller, flow] {
    if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
    // Resets the global scale so that the menu does not inherit whatever the match was running at.
    engine::Time::SetTimeScale(1);
    if (auto* c = controller.Get()) {
      // Saving comes before the room is left, and both come before the scene change, because the
      // controller belongs to the scene being left.
      c->SaveScores();
      c->DisconnectRoom();
    }
    if (auto* f = flow.Get()) f->ChangeScene("MenuScene");
  };
}

// A result panel: its title, the match's score and the coin balance, and the way back.
struct ResultPanel {
  // The canvas object and not the card, so that switching it on or off takes the backdrop along.
  SceneObject* panel;
  // Lets the caller change the heading later; the departure panel needs this because it is built
  // with an empty title.
  engine::Text* title;
};

// Builds one panel on a canvas of its own and returns it inactive; showing it is up to whoever
// holds the pointer. The leave action is taken by reference but copied into the button's listener,
// so the caller's function need not outlive the build.
ResultPanel MakeResultPanel(engine::World& world, const char* name, const char* title, const char* line,
                            engine::Color titleColor, game::GameControllerMultiplayer& controller,
                            const std::function<void()>& leave, const char* buttonName, int titleSize = 52) {
  // Sorting order 20 puts a result above the pause screen (10) and the HUD (0), so it can be seen
  // and used even if the pause screen is still open.
  engine::Canvas& canvas = ui::MakeCanvas(world, name, 20);
  SceneObject& screen = ui::MakeStretched(canvas.Object(), "Screen").Object();
  ui::MakeBackdrop(screen, "Backdrop");
  SceneObject& card = ui::MakePanel(screen, "Card", {440, 430}, ui::PanelStyle::Light).Object();
  ui::MakeIcon(card, "Icon", "icon_versus", {0, -118}, {70, 70});
  auto& heading = ui::MakeLabel(card, "Title", title, {0, -45}, {400, 64}, titleSize, ui::PanelStyle::Light);
  heading.bold = true;
  heading.color = titleColor;
  ui::MakeLabel(card, "Line", line, {0, 4}, {400, 36}, ui::kBodySize, ui::PanelStyle::Light).color =
      ui::kTextMuted;
  // Each panel has its own indicator component reading the same controller as the HUD's. The two
  // labels start empty and get their text from it, with the prefixes set here; textCoinLastRound
  // is not set for a panel.
  auto& labels = canvas.Object().AddComponent<game::IndicatorControllerMultiplayer>();
  labels.gameControllerMultiplayer = &controller;
  labels.defaultStringScore = "Score ";
  labels.defaultStringCoin = "Coins ";
  labels.textScore =
      &ui::MakeLabel(card, "Score", "", {-95, 56}, {180, 44}, ui::kCaptionSize, ui::PanelStyle::Light);
  labels.textScore->bold = true;
  labels.textCoin =
      &ui::MakeLabel(card, "Coins", "", {95, 56}, {180, 44}, ui::kCaptionSize, ui::PanelStyle::Light);
  labels.textCoin->bold = true;
  ui::MakeButton(card, buttonName, "Menu", {0, 145}, {280, 84}).onClick.AddListener(leave);
  // Switched off last, once the card, the labels and the button are all in place.
  canvas.Object().SetActive(false);
  return {&canvas.Object(), &heading};
}

}  // namespace

void BuildMatchScene(engine::World& world) {
  engine::Time::SetTimeScale(1);
  AddShellServices(world);
  auto& flow = world.CreateObject("ScenesController").AddComponent<ScenesController>();
  auto& skins = world.CreateObject("SkinEditor").AddComponent<game::SkinEditor>();
  skins.skins = game::SkinEditor::DefaultPictures();
  // The skin the rival will see: the selected one when it is a local skin (the other device has
  // no picture of a backend-owned one).
  const int selected = GameDataManager::Instance()->GetCurrentSkinID();
  // Indexes from 0 to size - 1 are kept and anything else becomes 0: with 5 pictures, 4 stays 4,
  // while 5 or -1 turns into 0. The result is written to the preference itself, so the replacement
  // outlasts this scene's build.
  engine::Prefs::SetInt(PrefKeys::CurrentSkin,
                        selected >= 0 && selected < static_cast<int>(skins.skins.size()) ? selected : 0);

  SceneObject& soundsObject = world.CreateObject(game::MatchSounds::kObjectName);
  auto& sounds = soundsObject.AddComponent<MatchSoundsAdapter>();
  // Looked up and not created, so the sound service must be in the world by now. The music player,
  // by contrast, is made here on the adapter's own object.
  sounds.sounds = world.FindFirst<SoundPlayingInterface>();
  sounds.music = &soundsObject.AddComponent<MusicPlayInterface>();

  // The adapter is passed as a plain pointer and stays owned by its scene object. The controller,
  // buffs and pause pointers of the result are used below without a check, so BuildMatch has to
  // set all three.
  game::MatchObjects match = game::BuildMatch(world, &sounds);
  game::GameControllerMultiplayer& controller = *match.controller;
  controller.scenesController = &flow;
  // Listeners capture these Refs in place of the raw references, so a click after the object is
  // gone finds null and does nothing.
  engine::Ref<game::GameControllerMultiplayer> controllerRef(controller);
  engine::Ref<ScenesController> flowRef(flow);

  // ---- HUD ----
  SceneObject& hud = round_ui::Canvas(world, "MatchCanvas", 0);
  // Fills the whole HUD and is created first, so the pause and buff buttons made later lie above
  // it and take their own taps. No listener is added here; the object carries its name from
  // match_names.
  SceneObject& movement =
      round_ui::Element(hud, game::match_names::kMovementButton, {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
  auto& movementArea = movement.AddComponent<engine::Image>();
  // The button gets a graphic that covers the screen but cannot be seen. Plain white as the
  // pressed colour adds no tint, so a tap does not flash over the round.
  movementArea.color = engine::Color::Clear();
  auto& movementButton = movement.AddComponent<engine::Button>();
  movementButton.targetGraphic = &movementArea;
  movementButton.colors.pressedColor = engine::Color::White();

  auto& scorePill = round_ui::Image(hud, "ScorePill", {{0.5f, 0}, {0.5f, 0}, {0, 58}, {190, 70}}, "hud_pill",
                                    engine::Color::White(), true);
  auto& indicators = hud.AddComponent<game::IndicatorControllerMultiplayer>();
  indicators.gameControllerMultiplayer = &controller;
  indicators.textScore =
      &round_ui::Label(scorePill.Object(), "ScoreText", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, "0", 38);
  auto& coinPill = round_ui::Image(hud, "CoinPill", {{0, 0}, {0, 0}, {88, 58}, {140, 52}}, "hud_pill",
                                   engine::Color::White(), true);
  round_ui::Image(coinPill.Object(), "CoinIcon", {{0, 0.5f}, {0, 0.5f}, {30, 0}, {38, 38}}, "coin");
  // With stretched anchors, size is added to the parent's: 140 - 36 = 104 wide, moved 18 to the
  // right, so the text box covers 36 to 140 and its number sits beside the coin icon.
  indicators.textCoin =
      &round_ui::Label(coinPill.Object(), "CoinText", {{0, 0}, {1, 1}, {18, 0}, {-36, 0}}, "0", 26, kGold);
  auto& pickedPill = round_ui::Image(hud, "PickedPill", {{0, 0}, {0, 0}, {88, 118}, {140, 52}}, "hud_pill",
                                     engine::Color::White(), true);
  round_ui::Label(pickedPill.Object(), "PickedCaption", {{0, 0.5f}, {0, 0.5f}, {38, 0}, {60, 40}}, "Got", 20,
                  ui::kTextMuted);
  indicators.textCoinLastRound =
      &round_ui::Label(pickedPill.Object(), "PickedText", {{0, 0}, {1, 1}, {22, 0}, {-40, 0}}, "0", 26);
  round_ui::Label(hud, "VersusBadge", {{0.5f, 0}, {0.5f, 0}, {0, 112}, {220, 30}}, "vs. a rival", 20,
                  ui::kTextMuted);

  // The caption is empty because the icon added below takes its place. A press makes two calls on
  // the controller, first PauseToAll and then StartPauseCooldown.
  engine::Button& pauseButton = round_ui::Button(hud, "ButtonPause", {{1, 0}, {1, 0}, {-56, 58}, {72, 72}},
                                                 "", "button_round", [controllerRef] {
                                                   if (auto* c = controllerRef.Get()) {
                                                     c->PauseToAll();
                                                     c->StartPauseCooldown();
                                                   }
                                                 });
  round_ui::Image(pauseButton.Object(), "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -2}, {36, 36}}, "icon_pause",
                  {0.22f, 0.12f, 0.08f, 1});
  controller.pauseButton = &pauseButton;

  game::BuffsControllerMultiplayer& buffs = *match.buffs;
  engine::Ref<game::BuffsControllerMultiplayer> buffsRef(buffs);
  BuffControls clone = MakeBuffButton(hud, "ButtonBuffClone", "icon_clone", 0.2f, [buffsRef] {
    if (auto* b = buffsRef.Get()) b->BuffClone();
  });
  BuffControls destroy = MakeBuffButton(hud, "ButtonBuffDestroy", "icon_destroy", 0.8f, [buffsRef] {
    if (auto* b = buffsRef.Get()) b->BuffDestroy();
  });
  WireBuffs(buffs, clone, destroy);

  // ---- the note while the other side is silent (its Leave gives up waiting) ----
  const auto leave = LeaveMatch(controllerRef, flowRef);
  SceneObject& note = round_ui::Image(hud, "MatchNote", {{0.5f, 0}, {0.5f, 0}, {0, 170}, {330, 64}},
                                      "hud_pill", engine::Color::White(), true)
                          .Object();
  hud.AddComponent<game::RemoteCallWatch>();
  // Sits on the HUD and not on the note it controls, so hiding the note does not switch this
  // component off with it.
  auto& notes = hud.AddComponent<game::MatchNotes>();
  notes.controller = &controller;
  notes.note = &note;
  // The box is 330 - 130 = 200 wide and moved 60 to the left, covering 5 to 205. The Leave button
  // covers 215 to 325, so a long message has to fit into 200 units to stay clear of it.
  notes.text = &round_ui::Label(note, "Text", {{0, 0}, {1, 1}, {-60, 0}, {-130, 0}}, "", 24, kGold);
  round_ui::Button(note, "ButtonLeaveMatch", {{1, 0.5f}, {1, 0.5f}, {-60, 0}, {110, 48}}, "Leave",
                   "button_alt", leave);
  note.SetActive(false);

  // ---- pause screen ----
  engine::Canvas& pauseCanvas = ui::MakeCanvas(world, "CanvasPause", 10);
  SceneObject& pauseScreen = ui::MakeStretched(pauseCanvas.Object(), "PauseScreen").Object();
  ui::MakeBackdrop(pauseScreen, "Backdrop");
  SceneObject& pausePanel = ui::MakePanel(pauseScreen, "Panel", {420, 380}).Object();
  ui::MakeLabel(pausePanel, "Title", "Paused", {0, -120}, {380, 70}, 48).bold = true;
  ui::MakeLabel(pausePanel, "Hint", "Both players wait", {0, -68}, {380, 36}, ui::kBodySize).color =
      ui::kTextMuted;
  auto& pauseText = ui::MakeLabel(pausePanel, "PauseCooldownText", "00:05", {0, 10}, {300, 90}, 72);
  pauseText.bold = true;
  pauseText.color = kGold;
  // "00:05" is just the starting text; the controller writes the countdown through this pointer.
  controller.pauseCooldownText = &pauseText;
  // Resume only calls PauseOff and does not hide the canvas here, so closing the screen is left to
  // the match's own components.
  ui::MakeButton(pausePanel, "ButtonResume", "Resume", {0, 120}, {260, 80})
      .onClick.AddListener([controllerRef] {
        if (auto* c = controllerRef.Get()) c->PauseOff();
      });
  pauseCanvas.Object().SetActive(false);
  // The pause component gets the canvas object, which holds both backdrop and panel, so one switch
  // shows or hides the whole screen.
  match.pause->canvasPause = &pauseCanvas.Object();

  // ---- results ----
  controller.winPanel = MakeResultPanel(world, "WinPanel", "You win!", "+1 coin for the winner",
                                        {0.2f, 0.6f, 0.3f, 1}, controller, leave, "ButtonWinMenu")
                            .panel;
  // Win and lose titles are fixed, so only the panel pointer is kept from the result.
  controller.losePanel = MakeResultPanel(world, "LosePanel", "You lose", "Your rival lasted longer",
                                         {0.8f, 0.25f, 0.3f, 1}, controller, leave, "ButtonLoseMenu")
                             .panel;
  // The match ended by a departure: the title says which ("Opponent left", "Connection lost").
  const ResultPanel departure =
      MakeResultPanel(world, "DeparturePanel", "", "This match has no winner", {0.45f, 0.4f, 0.5f, 1},
                      controller, leave, "ButtonDepartureMenu", 40);
  // The controller needs both pointers here: the title is empty until it is written, and a panel
  // shown before that would have no heading. The smaller size, 40 in place of 52, gives phrases
  // such as "Connection lost" room in the 400-wide label.
  controller.departurePanel = departure.panel;
  controller.departureTitle = departure.title;
}

}  // namespace app
