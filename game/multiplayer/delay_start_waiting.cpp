/*
 * Runs the waiting room's countdown on each device. Players coming and going update a count and
 * two flags; every frame the flags choose which of two clocks runs, and that clock is copied into
 * the shown timer. At zero StartGame is entered once, and only the room master acts on it. The
 * master also sends its timer out whenever somebody enters, which keeps the devices' separate
 * clocks close together.
 */
#include "game/multiplayer/delay_start_waiting.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"
#include "engine/ui/text.h"

namespace game {

using engine::net::RpcTarget;

void DelayStartWaitingCont::OnCreate() {
  // Registered at once, not on the first frame: a call may arrive in the same poll that made us.
  if (auto* own = Object().GetComponent<engine::net::NetworkView>()) {
    own->RegisterRpc(*this, "RPC_ShowPanel", &DelayStartWaitingCont::RPC_ShowPanel);
    own->RegisterRpc(*this, "RPC_SendTimer", &DelayStartWaitingCont::RPC_SendTimer);
  }
}

void DelayStartWaitingCont::OnFirstFrame() {
  view = Object().GetComponent<engine::net::NetworkView>();
  // The clocks are filled before PlayerCountUpdate can switch the countdown on. They are declared
  // as 0, and CountdownStep takes 0 as the moment to start the match.
  notFullGameTimer = maxWaitTime;
  fullGameTimer = maxFullGameTime;
  timerToStarGame = maxWaitTime;
  waitingPanel = GetWorld().Find(kWaitingBackground);
  roomCountDisplay = GetWorld().Find(kPlayerCountText);
  timerToStartDisplay = GetWorld().Find(kCountdownText);
  PlayerCountUpdate();
}

void DelayStartWaitingCont::OnPlayerEnteredRoom(const engine::net::Player& /*player*/) {
  engine::net::RoomClient* client = Client();
  const engine::net::Room* room = client ? client->CurrentRoom() : nullptr;
  const int count = room ? room->PlayerCount() : 0;
  engine::log::Info("Player count: {}", count);
  if (count >= minPlayersToStart) {
    // With no view, or when the call could not be sent, the panel is hidden directly, so this
    // device does not depend on the network for it.
    if (auto* v = view.Get(); !v || !v->Rpc("RPC_ShowPanel", RpcTarget::All, kWaitingBackground))
      RPC_ShowPanel(kWaitingBackground);
  }
  PlayerCountUpdate();
  if (client && client->IsMasterClient()) {
    if (auto* v = view.Get()) v->Rpc("RPC_SendTimer", RpcTarget::Others, timerToStarGame);
  }
}

void DelayStartWaitingCont::OnPlayerLeftRoom(const engine::net::Player& /*player*/) {
  PlayerCountUpdate();
}

void DelayStartWaitingCont::RPC_ShowPanel(std::string /*panelID*/) {
  if (auto* panel = waitingPanel.Get()) panel->SetActive(false);
}

void DelayStartWaitingCont::RPC_SendTimer(float timeIn) {
  timerToStarGame = timeIn;
  notFullGameTimer = timeIn;
  // The full-room clock is only ever lowered: with 5 seconds on it, a received 8 changes nothing,
  // while a received 3 sets it to 3.
  if (timeIn < fullGameTimer) fullGameTimer = timeIn;
}

void DelayStartWaitingCont::PlayerCountUpdate() {
  engine::net::RoomClient* client = Client();
  const engine::net::Room* room = client ? client->CurrentRoom() : nullptr;
  if (!room) return;
  ApplyCount(room->PlayerCount(), room->MaxPlayers());
}

void DelayStartWaitingCont::ApplyCount(int players, int maximum) {
  playerCount = players;
  roomSize = maximum;
  SetLabel(roomCountDisplay.Get(), std::to_string(playerCount) + ":" + std::to_string(roomSize));
  // The test for a full room comes first. With a maximum and a minimum of two, the second player
  // therefore sets readyToStart at once and readyToCountdown stays false.
  if (playerCount == roomSize) {
    readyToStart = true;
  } else if (playerCount < minPlayersToStart) {
    readyToCountdown = false;
    readyToStart = false;
  } else {
    readyToCountdown = true;
  }
}

void DelayStartWaitingCont::EveryFrame() {
  CountdownStep(engine::Time::DeltaTime());
}

void DelayStartWaitingCont::CountdownStep(float frameSeconds) {
  // Refilled on every frame below the minimum, so a countdown broken off at 3 seconds begins again
  // from maxWaitTime when enough players are back.
  if (playerCount < minPlayersToStart) {
    timerToStarGame = maxWaitTime;
    notFullGameTimer = maxWaitTime;
    fullGameTimer = maxFullGameTime;
    if (auto* panel = waitingPanel.Get()) panel->SetActive(true);
  }
  if (readyToStart) {
    fullGameTimer -= frameSeconds;
    timerToStarGame = fullGameTimer;
  } else if (readyToCountdown) {
    notFullGameTimer -= frameSeconds;
    timerToStarGame = notFullGameTimer;
  }
  SetLabel(timerToStartDisplay.Get(), CountdownText(timerToStarGame));
  // The timer stays at or below zero until the new scene is there; startingGame keeps the later
  // frames from starting the match again.
  if (timerToStarGame <= 0 && !startingGame) StartGame();
}

std::string DelayStartWaitingCont::CountdownText(float seconds) {
  // Rounds to the nearest second, halves upwards for positive times: 9.5 gives "10", 9.4 gives
  // "09" and 0.4 already gives "00". A last frame that overshoots to -0.6 is held at "00".
  return fmt::format("{:02}", std::max(0L, std::lround(seconds)));
}

void DelayStartWaitingCont::StartGame() {
  startingGame = true;
  engine::net::RoomClient* client = Client();
  if (!client || !client->IsMasterClient()) return;  // the room master's load brings us along
  // Closed before the load, so that nobody new enters a room whose match is beginning.
  if (engine::net::Room* room = client->CurrentRoom()) room->SetIsOpen(false);
  client->LoadLevel(multiplayerScene);
}

void DelayStartWaitingCont::DelayCancel() {
  engine::net::RoomClient* client = Client();
  if (client) {
    client->LeaveRoom(true);
    client->LoadLevel(menuScene);
  } else {
    GetWorld().LoadScene(menuScene);
  }
}

void DelayStartWaitingCont::SetLabel(engine::SceneObject* object, const std::string& text) {
  if (!object) return;
  if (auto* label = object->GetComponent<engine::Text>()) label->text = text;
}

}  // namespace game
