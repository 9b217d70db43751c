/*
 * Attaches input before touch routing and detaches in reverse; one draw list is refilled by each
 * Collect().
 */
#include "engine/ui/ui_runtime.h"

#include "engine/input/input.h"

namespace engine {

UiRuntime::UiRuntime(World& world) : world_(world), events_(world) {
  Input::Attach(world_);
  events_.Attach();
  list_.commands.reserve(256);
}

UiRuntime::~UiRuntime() {
  events_.Detach();
  Input::Detach(world_);
}

const DrawList& UiRuntime::Collect() {
  renderer_.Collect(world_, list_);
  return list_;
}

}  // namespace engine
