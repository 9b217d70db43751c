/*
 * Runs a pass that brings the UI layout up to date, then walks the touches and hands each one to a
 * control or to the world list. A record per finger carries the decision made at first contact
 * through to release, so later phases reuse it. Typed text is handled last, by whichever field
 * holds focus once the touches are done.
 */
#include "engine/ui/event_system.h"

#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

namespace engine {
namespace {
EventSystem* g_current = nullptr;
}  // namespace

EventSystem::EventSystem(World& world) : world_(world), previous_(g_current) {
  g_current = this;
  worldTouches_.reserve(Input::kMaxTouches);
}

EventSystem::~EventSystem() {
  // The hook captures this, so it has to be removed before the object goes.
  Detach();
  if (g_current == this) g_current = previous_;
}

EventSystem* EventSystem::Current() {
  return g_current;
}

void EventSystem::Attach() {
  if (!hook_) hook_ = world_.AddFrameStartHook([this] { Process(); });
}

void EventSystem::Detach() {
  if (hook_) world_.RemoveFrameStartHook(hook_);
  hook_ = 0;
}

EventSystem::Pointer* EventSystem::Track(int fingerId) {
  for (size_t i = 0; i < pointerCount_; ++i)
    if (pointers_[i].fingerId == fingerId) return &pointers_[i];
  // With no free record the caller gets nullptr, and Process then lists the touch for the world.
  if (pointerCount_ == pointers_.size()) return nullptr;
  Pointer& p = pointers_[pointerCount_++];
  p = Pointer{};
  p.fingerId = fingerId;
  return &p;
}

void EventSystem::Forget(int fingerId) {
  for (size_t i = 0; i < pointerCount_; ++i) {
    if (pointers_[i].fingerId != fingerId) continue;
    // The last record fills the gap, so order is not kept and pointers from Track may now name
    // another finger. Process forgets from the back so that no record is skipped.
    pointers_[i] = pointers_[--pointerCount_];
    pointers_[pointerCount_] = Pointer{};
    return;
  }
}

bool EventSystem::IsTouchOverUi(int fingerId) const {
  for (size_t i = 0; i < pointerCount_; ++i)
    if (pointers_[i].fingerId == fingerId) return pointers_[i].overUi;
  return false;
}

Selectable* EventSystem::ControlAt(Vec2 point) const {
  int hit = tree_.Raycast(point);
  return hit >= 0 ? tree_.ControlFor(hit) : nullptr;
}

InputField* EventSystem::Focused() const {
  return focused_.Get();
}

void EventSystem::SetFocus(InputField* field) {
  InputField* old = focused_.Get();
  if (old == field) return;
  // The new focus is stored before either field is told, so an end-edit listener asking for
  // Focused() gets the new field.
  focused_ = field;
  if (old) old->SetFocused(false);
  if (field) field->SetFocused(true);
}

void EventSystem::Process() {
  // The hit tests below depend on this frame's layout, so it comes before any touch.
  tree_.Sync(world_);
  tree_.Layout();
  worldTouches_.clear();
  // Touches that ended last frame were kept so IsTouchOverUi still answered for them.
  for (size_t i = pointerCount_; i-- > 0;)
    if (pointers_[i].finished) Forget(pointers_[i].fingerId);
  for (const Touch& touch : Input::Touches()) {
    Pointer* pointer = nullptr;
    if (touch.phase == TouchPhase::Began) {
      Forget(touch.fingerId);  // a stale record from a touch that vanished without ending
      pointer = Track(touch.fingerId);
      if (pointer) Began(touch, *pointer);
    } else {
      // A finger first seen in mid-touch gets a fresh record with overUi false, so it counts as
      // the world's.
      pointer = Track(touch.fingerId);
      if (pointer && !IsTouchOver(touch.phase)) Continued(touch, *pointer);
    }
    if (!pointer || !pointer->overUi) worldTouches_.push_back(touch);
    if (pointer && IsTouchOver(touch.phase)) {
      Finished(touch, *pointer);
      pointer->finished = true;
    }
  }
  // Focus is read again here because a click handled above may have moved it.
  if (InputField* field = focused_.Get()) {
    if (!field->IsInteractable())
      SetFocus(nullptr);
    else if (std::string_view typed = Input::TextTyped(); !typed.empty())
      field->ProcessTyped(typed);
  }
}

void EventSystem::Began(const Touch& touch, Pointer& pointer) {
  int hit = tree_.Raycast(touch.position);
  pointer.overUi = hit >= 0;
  Selectable* control = pointer.overUi ? tree_.ControlFor(hit) : nullptr;
  // This runs before the interactable check, so pressing a disabled control also ends the edit.
  if (InputField* field = focused_.Get(); field && control != field) SetFocus(nullptr);
  if (!control || !control->IsInteractable()) return;  // a disabled control swallows the press
  pointer.control = control;
  control->OnPointerDown(touch.position);
}

void EventSystem::Continued(const Touch& touch, Pointer& pointer) {
  Selectable* control = pointer.control.Get();
  if (!control || touch.phase != TouchPhase::Moved) return;
  if (!control->IsInteractable()) return;
  control->OnPointerDrag(touch.position, ControlAt(touch.position) == control);
}

void EventSystem::Finished(const Touch& touch, Pointer& pointer) {
  Selectable* control = pointer.control.Get();
  pointer.control = nullptr;
  if (!control) return;
  // The release is reported for cancelled touches too; a click also needs an Ended phase, a
  // control still interactable after this call, and a release over it.
  control->OnPointerUp(touch.position);
  if (touch.phase != TouchPhase::Ended || !control->IsInteractable()) return;
  if (ControlAt(touch.position) != control) return;  // released elsewhere: cancelled
  control->OnPointerClick(touch.position);
}

}  // namespace engine
