// The base of the controls a touch can work (Button, Toggle, Slider, InputField). The event
// system sends it the pointer moments of a touch that went down on one of its graphics (or on a
// graphic of an object below it). A control that is not interactable still takes the touch (so
// nothing behind it sees it) but does nothing with it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace engine {

class Selectable : public Component {
 public:
  struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  };

  bool interactable = true;
  // The graphic tinted by the control's state; when unset, the Graphic on the same object.
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  // Interactable, active and enabled.
  bool IsInteractable() const;
  // Held down by a touch that is still over it.
  bool IsPressed() const { return pressed_ && inside_ && IsInteractable(); }
  Color CurrentTint() const;

  // Before layout, each frame the UI is drawn: applies the state tint (and, in controls, keeps
  // their parts in step with their values).
  virtual void Refresh();

  // Pointer moments, sent by the event system to an interactable control.
  virtual void OnPointerDown(Vec2 position);
  virtual void OnPointerDrag(Vec2 position, bool inside);
  virtual void OnPointerUp(Vec2 position);
  // Released over the control it went down on.
  virtual void OnPointerClick(Vec2 /*position*/) {}

  void OnDeactivate() override;

 protected:
  Graphic* TargetGraphic();

  bool pressed_ = false;
  bool inside_ = false;
};

}  // namespace engine
