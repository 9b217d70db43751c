/*
 * Switches a component on and off and passes its routines and named calls to the world's
 * scheduler. Starting either needs a component already attached to an object, since the world is
 * reached through it.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform;
}

World& Component::GetWorld() const {
  return object_->GetWorld();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && object_ && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the live check, so a component disabled ahead of OnCreate keeps that setting
  // without any moment running.
  enabled_ = enabled;
  if (!IsLive()) return;
  if (enabled && object_->ActiveInHierarchy() && !activeNow_) {
    // Set before the hook runs: if OnActivate calls SetEnabled(false), the nested call sees an
    // active component and runs OnDeactivate to match.
    activeNow_ = true;
    OnActivate();
  } else if (!enabled && activeNow_) {
    activeNow_ = false;
    OnDeactivate();
  }
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!object_->ActiveInHierarchy() || IsGoing()) {
    log::Warning("routine not started: object \"{}\" is inactive", object_->Name());
    return {};
  }
  return GetWorld().GetScheduler().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  GetWorld().GetScheduler().Stop(id);
}

void Component::StopAllRoutines() {
  GetWorld().GetScheduler().StopAllOf(*this);
}

void Component::Invoke(std::string name, double delay, std::function<void()> call) {
  // Period 0 marks a call that runs once, which is why InvokeRepeating turns away periods of 0 or
  // less.
  GetWorld().GetScheduler().Invoke(*this, std::move(name), delay, 0, std::move(call));
}

void Component::InvokeRepeating(std::string name, double firstDelay, double period,
                                std::function<void()> call) {
  if (period <= 0) {
    log::Warning("repeating call \"{}\" needs a period above 0", name);
    return;
  }
  GetWorld().GetScheduler().Invoke(*this, std::move(name), firstDelay, period, std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
  GetWorld().GetScheduler().CancelInvoke(*this, name);
}

void Component::CancelInvoke() {
  GetWorld().GetScheduler().CancelAllInvokesOf(*this);
}

bool Component::IsInvoking(std::string_view name) const {
  return object_->GetWorld().GetScheduler().IsInvoking(*this, name);
}

}  // namespace engine
