// The first-entry how-to overlay of the menu: shown once per player (until the game configuration
// entry "FirstEntry" is true). Its three templates make the overlay: a canvas, a background layer
// with the first hint and the arrow "ArrowFirst", and a front layer (hidden until that arrow is
// pressed) with the second hint and the arrow "ArrowLast", which ends the overlay for good.
#pragma once

#include "engine/core/component.h"
#include "engine/core/template.h"

class HowToController : public engine::Component {
 public:
  engine::Template howToCanvas;
  engine::Template backgroundSprite;
  engine::Template frontSprite;
  // The copies, while the overlay is up.
  engine::SceneObject* howToCanvasCopy = nullptr;
  engine::SceneObject* backgroundCopy = nullptr;
  engine::SceneObject* frontCopy = nullptr;

  static constexpr double kShowDelay = 0.2;  // seconds of scaled time after activation
  static constexpr double kCloseDelay = 0.5;

  void OnActivate() override;
  void FirstEntryFunc();
  void LastArrow();
  void ArrowFirst();
};
