/*
 * Fills in the title and text before switching the box on, or switches it off again; a part whose
 * handle gives null is skipped and the others are still handled.
 */
#include "game/store/allert_message_controller.h"

#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

namespace game {

void AllertMessageController::ShowWithTitle(const std::string& title, const std::string& context) {
  if (engine::Text* label = textTitle.Get()) label->text = title;
  if (engine::Text* label = textContext.Get()) label->text = context;
  if (engine::SceneObject* box = canvas.Get()) box->SetActive(true);
}

void AllertMessageController::Hide() {
  if (engine::SceneObject* box = canvas.Get()) box->SetActive(false);
}

}  // namespace game
