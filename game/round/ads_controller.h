// An in-game ad panel that plays one of its ad animations, picked at random.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Animator;
class SceneObject;
}  // namespace engine

class ADsController : public engine::Component {
 public:
  static inline ADsController* Instance = nullptr;

  engine::Ref<engine::SceneObject> ADPanel;
  engine::Ref<engine::Animator> ADPanelAnimator;
  std::vector<std::string> ADclips;  // only the count matters
  int randomNumber = 0;

  void OnCreate() override { Instance = this; }
  void OnDestroy() override {
    if (Instance == this) Instance = nullptr;
  }
  void ADsWatching();
};
