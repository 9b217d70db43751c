/*
 * Finds a row's labels and separator by child name once, on creation, and fills them in later.
 * SetTextPosition therefore has an effect only after OnCreate has run.
 */
#include "game/leaderboards/cell_leaderboard.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace {

// Gives null both when the child is missing and when it carries no Text; OnCreate then leaves that
// handle empty and SetTextPosition passes over the label.
engine::Text* LabelNamed(engine::SceneObject& row, const char* name) {
  engine::SceneObject* child = row.FindChild(name);
  return child ? child->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void CellLeaderboard::OnCreate() {
  if (engine::Text* label = LabelNamed(Object(), "TextPosition")) textPosition = *label;
  if (engine::Text* label = LabelNamed(Object(), "TextName")) textName = *label;
  if (engine::Text* label = LabelNamed(Object(), "TextValue")) textValue = *label;
  separator = Object().FindChild("Separator");
  // Without a RectTransform the height stays 0.
  if (auto* rect = Object().GetComponent<engine::RectTransform>()) height = rect->sizeDelta.y;
}

void CellLeaderboard::SetTextPosition(const std::string& position, const std::string& name,
                                      const std::string& value) {
  if (engine::Text* label = textPosition.Get()) label->text = position;
  if (engine::Text* label = textName.Get()) label->text = name;
  if (engine::Text* label = textValue.Get()) label->text = value;
}

void CellLeaderboard::HideSeparator() {
  if (separator) separator->SetActive(false);
}
