// A button anywhere in the game that takes the player back to the launcher.
#pragma once

#include "engine/core/component.h"

namespace OrvikSDK {

class BackToOrvikButton : public engine::Component {
 public:
  void Do();
  void Hide();
  void Show();
};

}  // namespace OrvikSDK
