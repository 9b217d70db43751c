/*
 * Turns two room events into one shared note; the latest message replaces the earlier one, and
 * nothing in this class hides the note again.
 */
#include "game/multiplayer/match_notes.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace game {

void MatchNotes::OnPlayerLeftRoom(const engine::net::Player& player) {
  engine::log::Info("match: player {} left the room", player.actorNumber);
  Show(kOpponentLeft);
}

void MatchNotes::OnDisconnected(engine::net::DisconnectCause cause) {
  if (cause == engine::net::DisconnectCause::ClientRequest) return;  // the player left on purpose
  engine::log::Warning("match: the connection to the room service ended ({})", engine::net::ToString(cause));
  Show(kConnectionLost);
}

void MatchNotes::Show(std::string_view message) {
  // Text and note object are resolved separately, so either may be missing; the text is set first
  // so the note appears with its new wording.
  if (engine::Text* t = text.Get()) t->text = std::string(message);
  if (engine::SceneObject* n = note.Get()) n->SetActive(true);
}

bool MatchNotes::Shown() const {
  engine::SceneObject* n = note.Get();
  // Reads the note's own active flag, so a hidden parent does not make this false.
  return n && n->ActiveSelf();
}

}  // namespace game
