// Start-up settings: recognises the screen's shape class and sets the frame pacing.
//
// What the two values mean on the desktop: the target frame rate is how often the main loop runs
// a frame (it sleeps out the rest of each 1/rate seconds), and with --fast it is also the virtual
// clock's step, so the game's scenes set 60 (the round asks for 60 too). The vertical sync count
// is recorded for the window layer, whose window presents on the display's refresh from its start
// (a window never tears), so 1 is what it already does.
#pragma once

#include "engine/core/component.h"

class SettingsInit : public engine::Component {
 public:
  int targetFrameRate = 300;

  void OnCreate() override;
};
