// Scene changes for a screen: at once or after `delay` seconds of scaled time, back to the stored
// previous scene, the launch-screen hand-over, the tutorial redirect, and the play button. A change
// to the menu through here raises the SDK's game-exit event; starting a game raises game-start.
// One per scene; the one created last is `instance`, and every delayed change runs on it (so it
// ends with that scene).
//
// Development keys: L adds 25 Exp, K books 25 backend coins.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class ScenesController : public engine::Component {
 public:
  static inline engine::Ref<ScenesController> instance;

  float delay = 0.85f;
  bool isLaunchScreen = false;
  float launchScreenDelay = 1.6f;

  void ChangeScene(const std::string& name);
  void ChangeSceneWithDelay(const std::string& name);
  void BackToPreviousScene();
  void BackToPreviousSceneWithDelay();
  void TimeScaleOne();
  // The menu's play button: checks and spends energy, joins the game and opens "GameScene".
  void PlayGame();
  void RunScenarios();
  std::string TryToOpenTutorialIfPlayerPressToStartGame(const std::string& name);
  void MarkTutorialAsOpenedIfWeOpenTutorial(const std::string& name);

  void OnCreate() override { instance = this; }
  void EveryFrame() override;

 private:
  engine::Routine ChangeAfterDelay(std::string name);
  engine::Routine BackAfterDelay();
  engine::Routine LaunchScreen();
};
