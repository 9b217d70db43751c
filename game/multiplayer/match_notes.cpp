/*
 * Watches the room for a rival who goes quiet or leaves, and for the loss of this device's own
 * connection. EveryFrame handles waits, which come and go, while the room callbacks lead to
 * Departed, which is final. Once final_ is set, EveryFrame does nothing more, so a later snapshot
 * cannot bring a wait back.
 */
#include "game/multiplayer/match_notes.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"
#include "engine/ui/text.h"
#include "game/multiplayer/game_controller_multiplayer.h"

namespace game {

void MatchNotes::OnPlayerLeftRoom(const engine::net::Player& player) {
  engine::log::Info("match: player {} left the room", player.actorNumber);
  Departed(kOpponentLeft);
}

// Without a controller no match counts as decided, so a note on its own still reports waits and
// departures.
bool MatchNotes::Decided() const {
  const GameControllerMultiplayer* match = controller.Get();
  return match && match->Over();
}

void MatchNotes::Departed(std::string_view what) {
  if (final_ || Decided()) {
    final_ = true;
    return;
  }
  // Set before the match is ended, so a second event, such as a lost connection after the rival
  // has left, stops at the check above and keeps the first reason.
  final_ = true;
  if (GameControllerMultiplayer* match = controller.Get()) {
    if (engine::SceneObject* n = note.Get()) n->SetActive(false);
    match->GameOverDeparture(what);
  } else {
    Show(what);  // a note on its own (no match to end)
  }
}

void MatchNotes::EveryFrame() {
  if (final_) return;
  if (Decided()) {  // a result is on screen: waits no longer matter
    if (waiting_)
      if (engine::SceneObject* n = note.Get()) n->SetActive(false);
    waiting_ = false;
    return;
  }
  engine::net::RoomClient* client = engine::net::RoomClient::For(GetWorld());
  if (!client || !client->InRoom()) return;
  // Unscaled time runs on when the game's time scale is changed, so silence is measured in real
  // seconds.
  const double now = GetWorld().Time().unscaledTime;
  // The rival's character: the newest snapshot of any copy this device does not own.
  double heard = -1;
  std::vector<engine::net::NetworkTransform*> synced;
  GetWorld().FindAll(synced);
  // The latest arrival counts: 9.0 and 10.4 give 10.4, and at 12.0 that is 1.6 seconds of silence,
  // over the 1.5 limit. With no rival copy heard stays -1, and no wait for the rival is shown.
  for (engine::net::NetworkTransform* sync : synced) {
    const auto* view = sync->Object().GetComponent<engine::net::NetworkView>();
    if (view && !view->IsMine()) heard = std::max(heard, sync->LastArrival());
  }
  std::string_view wait;
  // This device's own reconnection comes first, since silence during it says nothing about the
  // rival.
  if (client->IsResuming()) {
    wait = kReconnecting;
  } else if (heard >= 0 && now - heard > kSilentSeconds) {
    wait = kWaitingForRival;
  }
  if (!wait.empty()) {
    // Runs when the wait begins or its words change, so an unchanged note is not logged again
    // every frame.
    if (!waiting_ || !text.Get() || text.Get()->text != wait) {
      engine::log::Info("match: {}", wait);
      Show(wait);
    }
    waiting_ = true;
  } else if (waiting_) {
    waiting_ = false;
    if (engine::SceneObject* n = note.Get()) n->SetActive(false);
  }
}

void MatchNotes::OnDisconnected(engine::net::DisconnectCause cause) {
  if (cause == engine::net::DisconnectCause::ClientRequest) return;  // the player left on purpose
  // A server that stops (a restart, a new version) is routine for whoever runs it.
  if (cause == engine::net::DisconnectCause::ServerShutdown) {
    engine::log::Info("match: the connection to the room service ended ({})", engine::net::ToString(cause));
  } else {
    engine::log::Warning("match: the connection to the room service ended ({})", engine::net::ToString(cause));
  }
  Departed(kConnectionLost);
}

void MatchNotes::Show(std::string_view message) {
  if (engine::Text* t = text.Get()) t->text = std::string(message);
  if (engine::SceneObject* n = note.Get()) n->SetActive(true);
}

bool MatchNotes::Shown() const {
  engine::SceneObject* n = note.Get();
  return n && n->ActiveSelf();
}

}  // namespace game
