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
  bool HasStarted() const { return phase_ == Phase::Started; }
  // OnCreate ran and the component has not been destroyed.
  bool IsLive() const { return phase_ == Phase::Created || phase_ == Phase::Started; }
  // Destroyed (its OnDestroy ran or is due at the end of the frame): lookups no longer see it.
  bool IsGoing() const { return phase_ >= Phase::Destroying; }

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

  // Where the component is in its life; it only moves forward. Activation comes and goes while
  // it is Created or Started, so it is kept apart (activeNow_).
  enum class Phase : unsigned char {
    Attached,    // on its object; OnCreate has not run (a template or builder is still wiring it)
    Created,     // OnCreate ran
    Started,     // OnFirstFrame ran
    Destroying,  // destroyed after OnCreate; OnDestroy runs at the end of the frame
    Destroyed,   // OnDestroy ran, or the component was destroyed before it was ever created
  };
  bool OwesOnDestroy() const { return phase_ != Phase::Attached && phase_ != Phase::Destroyed; }

  SceneObject* object_ = nullptr;
  Handle handle_{};
  Phase phase_ = Phase::Attached;
  bool enabled_ = true;
  bool activeNow_ = false;  // OnActivate ran without a matching OnDeactivate
};

}  // namespace engine
