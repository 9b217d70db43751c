// The full-screen overlay of a local test ad: the ad's art, "Reward in N" counting down on the
// unscaled clock, and a close control. Touching the art counts as a click on the ad.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
class Text;
class World;
}  // namespace engine

namespace engine::ads {

class TestAdOverlay : public Component {
 public:
  static constexpr char kObjectName[] = "TestAdOverlay";
  // Builds the overlay as an object kept across scenes, drawn above every other canvas.
  static TestAdOverlay& Create(World& world, double seconds);

  double remaining = 0;
  bool finished = false;
  std::function<void()> onFinished, onClicked, onClosed;
  Ref<Text> countdownText;
  Ref<Button> closeButton;

  void EveryFrame() override;
  void Close();

 private:
  void ShowRemaining();
};

}  // namespace engine::ads
