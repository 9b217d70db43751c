// The start-up scene's loader: loads the server-backed game data and, once the first load has
// succeeded, opens `MainScene` (requested once, at the end of the first frame after the load).
// A failed load leaves it waiting; the data manager's timer tries again.
#pragma once

#include <string>

#include "engine/core/component.h"

class Loader : public engine::Component {
 public:
  std::string MainScene;
  bool loadedDB = false;
  bool loaded = false;

  void OnActivate() override;
  void AfterEveryFrame() override;
};
