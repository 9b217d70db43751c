// The cheat flag. The game scene connects Cheating() to its cheat detector; once set, nothing
// clears the flag while the app runs, and the game data manager refuses configuration reads and
// writes.
#pragma once

#include "engine/core/component.h"

class CheatController : public engine::Component {
 public:
  static inline bool IsCheating = false;

  void Cheating() { IsCheating = true; }
};
