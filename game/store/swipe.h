// Turns a horizontal swipe (finger or mouse) into browsing the store: lifting the first touch left
// of where it went down shows the next card, right of it the previous one. Equal x does nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace game {

class StoreController;

class Swipe : public engine::Component {
 public:
  StoreController* storeController = nullptr;
  engine::Vec2 startTouchPos{};
  engine::Vec2 endTouchPos{};

  void EveryFrame() override;
};

}  // namespace game
