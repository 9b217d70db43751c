// One row of the leaderboard table (the row template carries it): the labels "TextPosition",
// "TextName" and "TextValue", and a "Separator" line under the row.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/text.h"

class CellLeaderboard : public engine::Component {
 public:
  engine::Ref<engine::Text> textPosition;
  engine::Ref<engine::Text> textName;
  engine::Ref<engine::Text> textValue;
  engine::SceneObject* separator = nullptr;
  float height = 0;  // the row's own rectangle height, read on creation

  void OnCreate() override;
  void SetTextPosition(const std::string& position, const std::string& name, const std::string& value);
  void HideSeparator();
};
