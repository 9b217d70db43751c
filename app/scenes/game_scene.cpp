/*
 * Assembles the playable scene: services and feedback first, then the round itself, then the HUD,
 * the offer card and the pause screen wired to that round. Wiring runs both ways: presses call the
 * controller, player, buffs or pause component, and these receive the labels, images and panels
 * they work with, so the round has to exist before the interface. A recording set through
 * PlayRecordingInNextRound replaces the round's settings and is armed on its inputs. Button
 * lambdas capture components by reference and rely on them living as long as the buttons.
 */
#include "app/scenes/game_scene.h"

#include "app/scenes/settings_switch.h"

#include "app/scenes/continue_offer_panel.h"
#include "app/scenes/round_feedback_adapter.h"
#include "app/scenes/round_keys.h"
#include "app/scenes/round_labels.h"
#include "app/scenes/round_ui.h"
#include "app/scenes/shell_services.h"
#include "app/scenes/store_entrance.h"
#include "app/scenes/ui_kit.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/common/currencies.h"
#include "game/content/art/art_keys.h"
#include "game/round/ads_manager.h"
#include "game/round/buffs_controller.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/replay_player.h"
#include "game/round/round_builder.h"
#include "game/shell/music_play_interface.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"

namespace app {

namespace {

using round_ui::Box;

constexpr engine::Color kGold{1, 0.86f, 0.35f, 1};

// A buff button: a disc whose radial fill shows the cooldown, the buff's icon, and a badge with
// the booster count.
struct BuffButton {
  // Plain pointers into the scene: the struct owns nothing and serves to carry the parts to the
  // BuffsController.
  engine::Button* button;
  engine::Image* back;
  engine::Image* icon;
  engine::Image* badge;
  engine::Text* count;
};

BuffButton MakeBuffButton(engine::SceneObject& hud, const std::string& name, std::string_view icon, float x,
                          std::function<void()> press) {
  engine::SceneObject& holder = round_ui::Element(hud, name, {{x, 1}, {x, 1}, {0, -96}, {112, 112}});
  // The disc is both the cooldown fill and the button's graphic, on one object; frame, icon and
  // badge are children, so they lie over it.
  auto& back = holder.AddComponent<engine::Image>();
  back.sprite = game::art::keys::kBoosterBack;
  back.type = engine::Image::Type::Filled;
  back.fillMethod = engine::Image::FillMethod::Radial360;
  auto& button = holder.AddComponent<engine::Button>();
  button.targetGraphic = &back;
  button.onClick.AddListener(std::move(press));
  round_ui::Image(holder, "Frame", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, game::art::keys::kBoosterFrame);
  auto& iconImage = round_ui::Image(holder, "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {64, 64}}, icon);
  auto& badge =
      round_ui::Image(holder, "Badge", {{1, 0}, {1, 0}, {-10, 12}, {44, 44}}, game::art::keys::kBadge);
  auto& count = round_ui::Label(badge.Object(), "Count", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, "0", 22);
  return {&button, &back, &iconImage, &badge, &count};
}

// Not owned, and null for ordinary play. Whoever sets it must clear it before the player dies,
// since each build of the scene reads it.
game::ReplayPlayer* g_recording = nullptr;

}  // namespace

void PlayRecordingInNextRound(game::ReplayPlayer* player) {
  g_recording = player;
}

void BuildGameScene(engine::World& world) {
  // The time scale belongs to the engine and not to a scene, so a value left by the scene before
  // would otherwise carry on into this round.
  engine::Time::SetTimeScale(1);
  AddShellServices(world);
  auto& scenes = world.CreateObject("ScenesController").AddComponent<ScenesController>();
  engine::SceneObject& feedbackObject = world.CreateObject("RoundFeedback");
  auto& feedback = feedbackObject.AddComponent<RoundFeedbackAdapter>();
  // FindFirst can return only what is already in the world, which is why the shell services are
  // added above.
  feedback.sounds = world.FindFirst<SoundPlayingInterface>();
  feedback.music = &feedbackObject.AddComponent<MusicPlayInterface>();

  game::RoundSettings settings = g_recording ? g_recording->Settings() : game::RoundSettings{};
  // Set after the choice of settings, so a recorded round gets this scene's feedback just as an
  // ordinary one does.
  settings.feedback = &feedback;
  game::RoundObjects round = game::BuildRound(world, settings);
  // Arming needs the inputs BuildRound has just made, so it cannot move up to where the settings
  // are read.
  if (g_recording) g_recording->Arm(*round.inputs);
  WearSelectedSkin(world, round, settings.characterSize);
  // The controller keeps this callback for later, so it holds a Ref and asks it at the time of the
  // call: with the ScenesController gone, the change of scene is skipped instead of reaching a
  // dead object.
  engine::Ref<ScenesController> flow(scenes);
  round.controller->changeSceneWithDelay = [flow](const std::string& name) {
    if (ScenesController* f = flow.Get()) f->ChangeSceneWithDelay(name);
  };
  game::GameController& controller = *round.controller;
  game::PlayerController& player = *round.playerController;

  // ---- HUD ----
  engine::SceneObject& hud = round_ui::Canvas(world, "GameCanvas", 0);

  // The whole screen turns the character, on the press itself; the other controls lie above it.
  engine::SceneObject& movement = round_ui::Element(hud, "MovementButton", {{0, 0}, {1, 1}, {0, 0}, {0, 0}});
  auto& movementArea = movement.AddComponent<engine::Image>();
  // Transparent, as the image is there to give the button its full-screen area.
  movementArea.color = engine::Color::Clear();
  auto& movementButton = movement.AddComponent<engine::Button>();
  movementButton.targetGraphic = &movementArea;
  movementButton.colors.pressedColor = engine::Color::White();
  movementButton.onPointerDown.AddListener([&player] { player.Movement(); });
  player.movementButton = &movement;

  auto& scorePill = round_ui::Image(hud, "ScorePill", {{0.5f, 0}, {0.5f, 0}, {0, 58}, {190, 70}},
                                    game::art::keys::kHudPill, engine::Color::White(), true);
  auto& scoreText =
      round_ui::Label(scorePill.Object(), "ScoreText", {{0, 0}, {1, 1}, {0, 0}, {0, 0}}, "0", 38);
  // On the 540 wide reference this pill spans 18 to 158 and the score pill 175 to 365, which
  // leaves 17 between them; widening either one has to fit that gap.
  auto& coinPill = round_ui::Image(hud, "CoinPill", {{0, 0}, {0, 0}, {88, 58}, {140, 52}},
                                   game::art::keys::kHudPill, engine::Color::White(), true);
  round_ui::Image(coinPill.Object(), "CoinIcon", {{0, 0.5f}, {0, 0.5f}, {30, 0}, {38, 38}},
                  game::currency::kRoundCoinIcon);
  auto& coinText =
      round_ui::Label(coinPill.Object(), "CoinText", {{0, 0}, {1, 1}, {18, 0}, {-36, 0}}, "0", 26, kGold);
  auto& tokenPill = round_ui::Image(hud, "TokenPill", {{0, 0}, {0, 0}, {88, 118}, {140, 52}},
                                    game::art::keys::kHudPill, engine::Color::White(), true);
  round_ui::Image(tokenPill.Object(), "TokenIcon", {{0, 0.5f}, {0, 0.5f}, {30, 0}, {38, 38}},
                  game::currency::kGemIcon);
  auto& tokenText = round_ui::Label(tokenPill.Object(), "TokenText", {{0, 0}, {1, 1}, {18, 0}, {-36, 0}}, "0",
                                    26, {1, 0.6f, 0.85f, 1});
  // The round's pickups and the balances beside them share their pictures: a caption under each
  // column tells them apart.
  round_ui::Label(hud, "PickupsCaption", {{0, 0}, {0, 0}, {88, 160}, {150, 24}}, "This round", 17,
                  {1, 1, 1, 0.75f}, false);
  auto& labels = hud.AddComponent<RoundLabels>();
  labels.controller = &controller;
  labels.player = &player;
  labels.score = &scoreText;
  labels.coins = &coinText;
  labels.tokens = &tokenText;

  // Placed on the controller's object and not on the pause canvas, since that canvas is inactive
  // until a pause begins.
  auto& pause = controller.Object().AddComponent<game::PauseController>();
  pause.gameController = &controller;
  pause.playerController = &player;
  engine::Button& pauseButton =
      round_ui::Button(hud, "ButtonPause", {{1, 0}, {1, 0}, {-56, 58}, {72, 72}}, "",
                       game::art::keys::kButtonRound, [&pause] { pause.PauseBegin(); });
  round_ui::Image(pauseButton.Object(), "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -2}, {36, 36}},
                  game::art::keys::kIconPause, {0.22f, 0.12f, 0.08f, 1});

  // The count-in: a big digit with the "tap to turn" hint under it.
  auto& countIn = round_ui::Label(hud, "TextStepWait", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60}, {300, 200}}, "",
                                  150, engine::Color::White());
  // The hints are children of the digit's object, so they show and hide with it.
  round_ui::Image(countIn.Object(), "TapHint", {{0.5f, 1}, {0.5f, 1}, {0, 90}, {96, 96}},
                  game::art::keys::kIconTap);
  round_ui::Label(countIn.Object(), "TapHintText", {{0.5f, 1}, {0.5f, 1}, {0, 160}, {400, 40}}, "Tap to turn",
                  28);
  controller.textStepWait = &countIn;

  game::BuffsController& buffs = *round.buffs;
  BuffButton clone = MakeBuffButton(hud, "ButtonBuffClone", game::art::keys::kIconClone, 0.2f,
                                    [&buffs] { buffs.BuffClone(); });
  BuffButton destroy = MakeBuffButton(hud, "ButtonBuffDestroy", game::art::keys::kIconDestroy, 0.8f,
                                      [&buffs] { buffs.BuffDestroy(); });
  buffs.buffCloneGO = clone.button;
  buffs.BuffCloneBack = clone.back;
  buffs.BuffCloneIcon = clone.icon;
  buffs.BuffCloneSkillCounter = clone.badge;
  buffs.BuffCloneSkillCounterText = clone.count;
  buffs.buffDestroyGO = destroy.button;
  buffs.BuffDestroyBack = destroy.back;
  buffs.BuffDestroyIcon = destroy.icon;
  buffs.BuffDestroySkillCounter = destroy.badge;
  buffs.BuffDestroySkillCounterText = destroy.count;

  // ---- the continue offer ----
  engine::SceneObject& offer = BuildContinueOfferPanel(world, controller);
  AddHudBalances(hud, controller);
  AdsManager::Instance();  // the ad network starts with the first round
  player.payorMenuPanel = &offer;
  // The clones were made with the round, before the panel existed, so each gets its pointer here,
  // to the same panel the player has.
  for (game::CloneBuff* c : round.clones)
    c->payorMenuPanel = &offer;

  // ---- pause screen ----
  engine::Canvas& pauseCanvas = ui::MakeCanvas(world, "CanvasPause", 10);
  engine::SceneObject& pauseScreen = ui::MakeStretched(pauseCanvas.Object(), "PauseScreen").Object();
  ui::MakeBackdrop(pauseScreen, "Backdrop");
  engine::Image& pausePanel = ui::MakePanel(pauseScreen, "Panel", {420, 420});
  ui::MakeLabel(pausePanel.Object(), "Title", "Paused", {0, -130}, {380, 70}, 48).bold = true;
  AddAudioSwitchRow(pausePanel.Object(), {0, -45}, true);
  ui::MakeButton(pausePanel.Object(), "ButtonResume", "Resume", {0, 50}, {280, 80})
      .onClick.AddListener([&pause] { pause.PauseEnd(); });
  ui::MakeButton(pausePanel.Object(), "ButtonMenu", "Menu", {0, 145}, {280, 80}, ui::ButtonStyle::Secondary)
      .onClick.AddListener([&pause, flow] {
        // Comes before the change of scene: the scale is shared by the whole engine, so a paused
        // one would follow into the menu.
        pause.SetTimeScaleDefault();
        if (ScenesController* f = flow.Get()) f->ChangeScene("MenuScene");
      });
  // Here the whole canvas is switched off, once its contents are built, and the pause controller
  // is given that same canvas object.
  pauseCanvas.Object().SetActive(false);
  pause.canvasPause = &pauseCanvas.Object();
  auto& keys = controller.Object().AddComponent<RoundKeys>();
  keys.controller = &controller;
  keys.pause = &pause;
  keys.player = &player;
}

}  // namespace app
