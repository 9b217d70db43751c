// A screen's opening and closing transition animations: copies of two templates, the opening one
// on the screen's first frame, the closing one when a button announces the scene change. The
// closing copy can be put under the camera's "AnimationHolder" (scaled 1.5) to cover the view.
#pragma once

#include "engine/core/component.h"
#include "engine/core/template.h"

class AnimationController : public engine::Component {
 public:
  engine::Template animationSceneOn;
  engine::Template animationSceneOff;
  bool animateSceneOn = true;
  bool animateSceneOff = true;
  bool isSetToAnimationHolder = false;

  void SceneWillBeClosedSoon();
  void OnFirstFrame() override;
};
