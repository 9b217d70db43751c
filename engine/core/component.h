// A component: a behaviour attached to a scene object. The world calls its moments, in this order
// within a frame (see World::Frame):
//   OnCreate          once, when the component joins a live scene (after a template or scene builder
//                     finished wiring it)
//   OnActivate        when it becomes active and enabled (also right after OnCreate when it is)
//   OnFirstFrame      once per life, before its first EveryPhysicsStep / EveryFrame
//   EveryPhysicsStep  each fixed physics step (none while the time scale is 0)
//   OnContact / OnTriggerEnter   after the physics step that produced them
//   EveryFrame        each frame
//   AfterEveryFrame   each frame, after every EveryFrame and the routines pass
//   OnAppPause(bool)  the app went to the background (true) or came back (false)
//   OnAppFocus(bool)  the app's window lost (false) or regained (true) the input focus
//   OnDeactivate      when it stops being active and enabled (also before OnDestroy)
//   OnDestroy         once, at the end of the frame its object or itself was destroyed
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/contact.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class World;

class Component {
 public:
  Component() = default;
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& Object() const { return *object_; }
  Transform& transform() const;
  World& GetWorld() const;
  Handle GetHandle() const { return handle_; }

  // A disabled component gets no moments but OnDestroy; its scene object stays as it is.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  // Routines end when stopped, when the scene object is deactivated and when this component goes.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  // Calls on scaled time, by name: once after `delay`, or repeatedly after `firstDelay` every `period`.
  void Invoke(std::string name, double delay, std::function<void()> call);
  void InvokeRepeating(std::string name, double firstDelay, double period, std::function<void()> call);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

  // Moments (see the top of this file).
  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnFirstFrame() {}
  virtual void EveryPhysicsStep() {}
  virtual void EveryFrame() {}
  virtual void AfterEveryFrame() {}
  virtual void OnContact(const Contact& /*contact*/) {}
  virtual void OnTriggerEnter(const Contact& /*contact*/) {}
  virtual void OnAppPause(bool /*paused*/) {}
  virtual void OnAppFocus(bool /*focused*/) {}
  virtual void OnDestroy() {}

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* object_ = nullptr;
  Handle handle_{};
  bool enabled_ = true;
  bool created_ = false;    // OnCreate ran
  bool activeNow_ = false;  // OnActivate ran without a matching OnDeactivate
  bool started_ = false;    // OnFirstFrame ran
  bool destroyed_ = false;  // OnDestroy ran or is pending
};

}  // namespace engine
