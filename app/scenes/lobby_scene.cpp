/*
 * Builds the lobby screen and the components that drive it. The canvas, status line and waiting
 * card come first, then the network, lobby, room and remote-call components are added to objects
 * of their own. LobbyStatus is handed its label directly, while the card's changing parts carry
 * object names taken from DelayStartWaitingCont's constants. Once the build returns, the code here
 * runs again only through the Cancel listener, which passes the click on to the lobby component.
 */
#include "app/scenes/lobby_scene.h"

#include "app/scenes/shell_services.h"
#include "app/scenes/ui_kit.h"
#include "engine/core/time.h"
#include "game/multiplayer/delay_start_lobby.h"
#include "game/multiplayer/delay_start_waiting.h"
#include "game/multiplayer/lobby_status.h"
#include "game/multiplayer/network_controller.h"
#include "game/multiplayer/remote_call_watch.h"
#include "game/shell/scene_music.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"

namespace app {

namespace {

using engine::SceneObject;
using ui::PanelStyle;

constexpr engine::Color kGold{1, 0.86f, 0.35f, 1};

// The waiting room's three named objects: the panel shown while the player waits alone, the
// player count and the countdown.
void AddWaitingRoomLabels(SceneObject& screen) {
  // The lookup's result is dereferenced at once, so the name given here and the one in FindChild
  // must stay the same.
  ui::MakePanel(screen, "RoomCard", {460, 330}, PanelStyle::Dark, {0, 20});
  SceneObject& card = *screen.FindChild("RoomCard");
  ui::MakeLabel(card, "PlayersCaption", "Players", {-110, -110}, {180, 36}, ui::kBodySize).color =
      ui::kTextMuted;
  // Named by the waiting controller's own constant, like the countdown and the waiting panel, so a
  // changed value there reaches this screen too.
  auto& count =
      ui::MakeLabel(card, game::DelayStartWaitingCont::kPlayerCountText, "0:2", {-110, -50}, {180, 80}, 56);
  count.bold = true;
  ui::MakeLabel(card, "CountdownCaption", "Starts in", {110, -110}, {180, 36}, ui::kBodySize).color =
      ui::kTextMuted;
  auto& countdown =
      ui::MakeLabel(card, game::DelayStartWaitingCont::kCountdownText, "10", {110, -50}, {180, 80}, 56);
  countdown.bold = true;
  countdown.color = kGold;

  // What the lower half says once the rival is in (the waiting panel covers it until then).
  auto& ready =
      ui::MakeLabel(card, "ReadyText", "Rival found! Get ready", {0, 85}, {420, 50}, ui::kCaptionSize);
  ready.bold = true;
  ready.color = kGold;
  // Covers the lower half of the card while nobody else is there.
  engine::Image& waiting = ui::MakePanel(card, game::DelayStartWaitingCont::kWaitingBackground, {420, 130},
                                         PanelStyle::Dark, {0, 85});
  // Centred at 85 and 130 high, the panel spans 20 to 150 and so takes in the whole ready text (60
  // to 110).
  waiting.color = {0.16f, 0.14f, 0.27f, 1};  // opaque: the text under it waits for the rival
  ui::MakeIcon(waiting.Object(), "Icon", "icon_versus", {-160, 0}, {64, 64});
  // Sized to end well inside the panel's rim at the bold weight (30 px ran into it).
  auto& message = ui::MakeLabel(waiting.Object(), "Message", "Waiting for a rival...", {30, -18}, {330, 40},
                                26, PanelStyle::Dark, engine::TextAnchor::MiddleLeft);
  message.bold = true;
  message.wrap = false;
  auto& hint = ui::MakeLabel(waiting.Object(), "Hint", "The match starts once two are in", {30, 20},
                             {330, 32}, 18, PanelStyle::Dark, engine::TextAnchor::MiddleLeft);
  hint.color = ui::kTextMuted;
  hint.wrap = false;
}

}  // namespace

void BuildLobbyScene(engine::World& world) {
  // The time scale is set through a static call and not on the world, so the lobby does not count
  // on what the previous scene left.
  engine::Time::SetTimeScale(1);
  AddShellServices(world);
  world.CreateObject("ScenesController").AddComponent<ScenesController>();
  world.CreateObject("SceneMusic").AddComponent<SceneMusic>();

  engine::Canvas& canvas = ui::MakeCanvas(world, "LobbyCanvas");
  SceneObject& screen = canvas.Object();
  ui::MakeScreenBackground(screen);
  ui::MakeIcon(screen, "Logo", "icon_versus", {0, -320}, {120, 120});
  ui::MakeLabel(screen, "Title", "Two players", {0, -225}, {480, 70}, 52).bold = true;
  auto& status = ui::MakeLabel(screen, "StatusText", "Connecting...", {0, -165}, {460, 40}, ui::kCaptionSize);
  status.color = ui::kTextMuted;
  world.CreateObject("LobbyStatus").AddComponent<game::LobbyStatus>().label = status;
  AddWaitingRoomLabels(screen);
  ui::MakeLabel(screen, "Entry", "Entry 1 coin, the winner gets 1", {0, 235}, {460, 36}, ui::kBodySize)
      .color = ui::kTextMuted;

  // Added after the card, so its named objects already exist when these components come to life.
  world.CreateObject("NetworkController").AddComponent<game::NetworkController>();
  auto& lobby = world.CreateObject("DelayStartLobbyCont").AddComponent<game::DelayStartLobbyCont>();
  // The fixed texts "Two players" and "0:2" assume this size and have to change with it.
  lobby.roomSize = 2;
  world.CreateObject("DelayStartRoomCont").AddComponent<game::DelayStartRoomCont>();
  world.CreateObject("RemoteCallWatch").AddComponent<game::RemoteCallWatch>();

  engine::Ref<game::DelayStartLobbyCont> ref(lobby);
  engine::Button& cancel =
      ui::MakeButton(screen, "DelayCancel", "Cancel", {0, 330}, {280, 84}, ui::ButtonStyle::Secondary);
  // The click sound is optional: without a sound service the cancel still goes through. The Ref is
  // checked at each click because the listener may outlast the lobby component.
  cancel.onClick.AddListener([ref] {
    if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundButtonClick();
    if (auto* target = ref.Get()) target->DelayCancel();
  });
  lobby.delayCancelButton = &cancel.Object();
}

}  // namespace app
