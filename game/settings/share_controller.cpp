/*
 * Copies a score message to the clipboard and briefly shows a note about it. Share sets a deadline
 * in noteUntil_, and EveryFrame hides the note once that has passed. A negative noteUntil_ means
 * no note is waiting to be hidden.
 */
#include "game/settings/share_controller.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/device_services.h"
#include "engine/prefs/prefs.h"
#include "game/data/pref_keys.h"

void ShareController::OnFirstFrame() {
  subject = engine::Application::ProductName();
  if (copiedNote) copiedNote->SetActive(false);
}

std::string ShareController::ComposeShareText() const {
  // Two spaces between "my" and "score", as the game has always written it.
  return "Beat my  score: " + std::to_string(engine::Prefs::GetInt(PrefKeys::HighScore, 0)) + appLink;
}

void ShareController::Share() {
  const std::string text = ComposeShareText();
  // A failed copy returns before the note is touched, so the note appears only after a successful
  // one.
  if (!engine::DeviceServices::Current().CopyToClipboard(text)) {
    engine::log::Warning("share: the text could not be copied");
    return;
  }
  engine::log::Info("share: {} text copied", subject);
  if (copiedNote) {
    copiedNote->SetActive(true);
    // Sharing again moves the deadline: shares at 10 and 11 seconds hide the note at 12.5.
    noteUntil_ = GetWorld().Time().unscaledTime + kNoteSeconds;
  }
}

void ShareController::EveryFrame() {
  if (noteUntil_ >= 0 && GetWorld().Time().unscaledTime >= noteUntil_) {
    noteUntil_ = -1;
    if (copiedNote) copiedNote->SetActive(false);
  }
}
