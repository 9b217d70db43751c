// Input and UI for one world, wired in the right order: Input's update first at each frame start,
// then touch routing; the draw list collected on request (from the world's draw hook). The window
// layer feeds SDL events (engine/input/sdl_input.h) and sets Screen's size; the graphics adapter
// draws Collect()'s commands. Make it after the world and let it go before.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_renderer.h"

namespace engine {

class UiRuntime {
 public:
  explicit UiRuntime(World& world);
  ~UiRuntime();
  UiRuntime(const UiRuntime&) = delete;
  UiRuntime& operator=(const UiRuntime&) = delete;

  EventSystem& Events() { return events_; }
  // This frame's UI commands, in drawing order (valid until the next call).
  const DrawList& Collect();

 private:
  World& world_;
  EventSystem events_;
  UiRenderer renderer_;
  DrawList list_;
};

}  // namespace engine
