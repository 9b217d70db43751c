// An on/off switch of the settings and pause screens, stored as a bool under the preferences key
// `value` ("music", "sound"). The knob slides to +positionPinDefault (On) or its negative (Off) on
// physics steps, so it stands still while the game is paused; on the pause screen (`onPause`) the
// knob shows the state by its colour instead of by an animation clip.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/settings/switch_pin_animation.h"

class UISwitch : public engine::Component {
 public:
  enum class Mode { On = 0, Off = 1 };

  engine::Ref<engine::Text> text;  // the caption (code leaves it alone)
  engine::Ref<engine::Image> pin;  // the knob
  engine::Ref<SwitchPinAnimation> pinAnimation;
  bool isInitialisationState = true;  // the first change applies even without a change of mode
  Mode mode = Mode::On;
  bool onPause = false;
  float positionPinDefault = 23.17f;  // knob x for On; its negative for Off
  float positionPin = 25;             // where the knob is heading
  float speed = 5;                    // knob speed, canvas units per second of unscaled time
  std::string value;                  // the preferences key
  engine::Event<> valueChanged;       // after every applied change

  void OnFirstFrame() override;
  void EveryPhysicsStep() override;

  void LoadState();
  // The switch's click: the other mode.
  void ChangeState();

  // The knob's x now.
  float PinX() const;

 private:
  void ApplyState(Mode newMode);
  void AnimatePin(Mode forMode);
  void SetPinX(float x);
};
