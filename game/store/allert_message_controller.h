// The store's message box: a title and a line of text on a panel that the screen's controls show
// and hide.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class AllertMessageController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> canvas;  // the box, hidden until shown
  engine::Ref<engine::Text> textTitle;
  engine::Ref<engine::Text> textContext;

  void ShowWithTitle(const std::string& title, const std::string& context);
  void Hide();
};

}  // namespace game
