// The input facility: touches (fingers and the mouse's left button), mouse buttons, keys by name
// and typed text, as one consistent state per frame.
//
// Raw events (from SDL, see sdl_input.h, or injected by tests and input scripts) are queued and
// applied by Update() at the start of each frame (Attach registers that as a frame-start hook).
// Events are applied in the order they came; an event that would make a pointer or key go down
// and up inside one frame waits, together with everything queued after it, for the next frame.
// So an injected tap is seen as Began on one frame and Ended on the next, and a key injected with
// InjectKey is down on one frame and up on the next.
//
// Key names are SDL's key names ("B", "Escape", "Space", "F12", "Return", "Backspace", "Left"),
// compared without regard to case.
#pragma once

#include <span>
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/touch.h"

namespace engine {

class Input {
 public:
  static constexpr int kMousePointer = 0;
  static constexpr int kMaxTouches = 10;
  // Typed text uses these two control characters for the editing keys.
  static constexpr char kBackspace = '\b';
  static constexpr char kSubmit = '\n';

  // Clears all state and runs Update at the start of every frame of `world`.
  static World::HookId Attach(World& world);
  static void Detach(World& world);
  // Starts a new input frame: what was queued since the last one becomes the current state.
  static void Update();
  // Forgets every touch, key and queued event.
  static void Reset();

  // ---- touches (the mouse's left button counts as touch 0) ----
  static int touchCount();
  static const Touch& GetTouch(int index);
  static std::span<const Touch> Touches();

  // ---- mouse: buttons 0 left, 1 right, 2 middle ----
  static Vec2 mousePosition();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Wheel steps this frame: positive when the wheel turns towards the player (reading on down).
  static float mouseScrollDelta();

  // ---- keyboard ----
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKeyDown();
  // Text typed this frame, in order: UTF-8, with kBackspace and kSubmit for those keys.
  static std::string_view TextTyped();

  // ---- raw events (the window layer and injections) ----
  // `button` -1 means a finger (no mouse button); pointer kMousePointer with button 0 is the mouse.
  static void QueuePress(int pointer, Vec2 position, int button);
  static void QueueMove(int pointer, Vec2 position);
  static void QueueRelease(int pointer, Vec2 position, int button);
  static void QueueCancelAll();
  static void QueueMouseMotion(Vec2 position);
  static void QueueScroll(float steps);
  static void QueueKeyDown(std::string_view name);
  static void QueueKeyUp(std::string_view name);
  static void QueueText(std::string_view utf8);

  // ---- injections for tests and input scripts ----
  // A press and release of the left mouse button at (x, y), seen over two frames.
  static void InjectTap(float x, float y);
  // A key going down and, one frame later, up.
  static void InjectKey(std::string_view name);
  static void InjectText(std::string_view utf8) { QueueText(utf8); }
};

}  // namespace engine
