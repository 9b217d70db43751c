// Puts on a screen's music when the screen starts: the menu loop or the game loop. The music goes
// on without a restart when the right loop is already playing (menu to menu).
#pragma once

#include "engine/core/component.h"

class SceneMusic : public engine::Component {
 public:
  bool gameMusic = false;

  void OnFirstFrame() override;
};
