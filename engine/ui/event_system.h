// Routes the frame's touches to the UI before the world sees them.
//
// At the start of each frame (after Input's update: Attach it after Input::Attach) every touch
// is looked at once. A touch that begins over a shown raycast-target graphic belongs to the UI
// for its whole life: the nearest control at or above that graphic gets it (press, drag, release;
// a release over the same control is a click; a release elsewhere cancels). A control that is not
// interactable takes the touch and does nothing. A touch that begins over no UI graphic belongs
// to the world: it is listed in TouchesNotOverUi() for every frame it lasts.
//
// Typed text goes to the focused input field. A press anywhere that is not on the focused field
// ends its edit.
//
// One per world, made after the world and gone before it (it removes its hook on destruction).
#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_tree.h"

namespace engine {

class InputField;
class Selectable;

class EventSystem {
 public:
  explicit EventSystem(World& world);
  ~EventSystem();
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  // The most recently made event system still alive, or nullptr.
  static EventSystem* Current();

  // Routes touches at the start of every frame of the world (until destroyed or detached).
  void Attach();
  void Detach();
  // One routing pass over Input's current touches and typed text (the hook calls this).
  void Process();

  // This frame's touches that did not begin over the UI, with their phases.
  std::span<const Touch> TouchesNotOverUi() const { return worldTouches_; }
  // True when the touch with this id (current this frame) began over the UI.
  bool IsTouchOverUi(int fingerId) const;
  // True when a raycast-target UI graphic is under `point` (as laid out at the last pass).
  bool IsPointOverUi(Vec2 point) const { return tree_.Raycast(point) >= 0; }

  InputField* Focused() const;
  void SetFocus(InputField* field);

  const UiTree& Tree() const { return tree_; }

 private:
  struct Pointer {
    int fingerId = 0;
    bool overUi = false;
    Ref<Selectable> control;  // the interactable control it went down on
    bool finished = false;    // ended this frame
  };

  Pointer* Track(int fingerId);
  void Forget(int fingerId);
  Selectable* ControlAt(Vec2 point) const;
  void Began(const Touch& touch, Pointer& pointer);
  void Continued(const Touch& touch, Pointer& pointer);
  void Finished(const Touch& touch, Pointer& pointer);

  World& world_;
  EventSystem* previous_;
  World::HookId hook_ = 0;
  UiTree tree_;
  std::array<Pointer, Input::kMaxTouches + 1> pointers_{};
  size_t pointerCount_ = 0;
  std::vector<Touch> worldTouches_;
  Ref<InputField> focused_;
};

}  // namespace engine
