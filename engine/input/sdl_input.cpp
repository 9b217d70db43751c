/*
 * Translates SDL events into calls on Input's queue functions, in the order the events are given.
 * Mouse events keep SDL's coordinates, while finger events go through a slot table that turns
 * SDL's ids into small pointer numbers. A finger claims a slot when it goes down, is looked up
 * while it moves, and gives the slot back once its release is queued. The table lives at file
 * level, so a touch keeps its number from one call to the next.
 */
#include "engine/input/sdl_input.h"

#include <array>

#include "engine/input/input.h"
#include "engine/input/screen.h"

namespace engine {
namespace {

// SDL's finger ids are large numbers; the game sees small ones from 1 up.
struct FingerSlot {
  SDL_FingerID sdlId = 0;
  // A release clears this flag and leaves sdlId as it was, so the id means nothing while the flag
  // is false.
  bool used = false;
};
std::array<FingerSlot, Input::kMaxTouches> g_fingers{};

// Returns slot index plus 1, or -1 for no slot. With claim set, an unknown finger takes the lowest
// free slot: if just slot 0 is in use, it becomes pointer 2.
int PointerForFinger(SDL_FingerID id, bool claim) {
  for (size_t i = 0; i < g_fingers.size(); ++i)
    if (g_fingers[i].used && g_fingers[i].sdlId == id) return static_cast<int>(i) + 1;
  if (!claim) return -1;
  for (size_t i = 0; i < g_fingers.size(); ++i) {
    if (!g_fingers[i].used) {
      g_fingers[i] = {id, true};
      return static_cast<int>(i) + 1;
    }
  }
  // The table is full. This finger's motion and release find no slot either, so the whole touch is
  // ignored.
  return -1;
}

void ReleaseFinger(int pointer) {
  if (pointer >= 1 && pointer <= Input::kMaxTouches) g_fingers[static_cast<size_t>(pointer - 1)].used = false;
}

int MouseButtonIndex(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -2;  // extra buttons are not tracked
  }
}

Vec2 FingerPosition(const SDL_TouchFingerEvent& f) {
  return {f.x * static_cast<float>(Screen::Width()), f.y * static_cast<float>(Screen::Height())};
}

}  // namespace

void FeedSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      int button = MouseButtonIndex(event.button.button);
      if (button < 0) return;
      Vec2 at{static_cast<float>(event.button.x), static_cast<float>(event.button.y)};
      if (event.type == SDL_MOUSEBUTTONDOWN)
        Input::QueuePress(Input::kMousePointer, at, button);
      else
        Input::QueueRelease(Input::kMousePointer, at, button);
      return;
    }
    case SDL_MOUSEWHEEL: {
      // SDL's y is positive away from the player; ours is positive towards them.
      const float steps = static_cast<float>(event.wheel.y);
      // A wheel.y of 1 is queued as -1 normally, and as 1 when SDL reports a flipped direction.
      Input::QueueScroll(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? steps : -steps);
      return;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      Vec2 at{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)};
      // Only a held left button makes the motion a drag; with just the right one held it counts as
      // plain mouse motion.
      if (event.motion.state & SDL_BUTTON_LMASK)
        Input::QueueMove(Input::kMousePointer, at);
      else
        Input::QueueMouseMotion(at);
      return;
    }
    case SDL_FINGERDOWN: {
      int pointer = PointerForFinger(event.tfinger.fingerId, true);
      if (pointer > 0) Input::QueuePress(pointer, FingerPosition(event.tfinger), -1);
      return;
    }
    case SDL_FINGERMOTION: {
      int pointer = PointerForFinger(event.tfinger.fingerId, false);
      if (pointer > 0) Input::QueueMove(pointer, FingerPosition(event.tfinger));
      return;
    }
    case SDL_FINGERUP: {
      int pointer = PointerForFinger(event.tfinger.fingerId, false);
      if (pointer <= 0) return;
      Input::QueueRelease(pointer, FingerPosition(event.tfinger), -1);
      ReleaseFinger(pointer);
      return;
    }
    case SDL_KEYDOWN: {
      const char* name = SDL_GetKeyName(event.key.keysym.sym);
      // SDL gives an empty name for a key it has no name for.
      if (!name || !*name) return;
      if (event.key.repeat) {
        // A held Backspace keeps deleting; other repeats are not new presses.
        if (event.key.keysym.sym == SDLK_BACKSPACE) Input::QueueText("\b");
        return;
      }
      Input::QueueKeyDown(name);
      return;
    }
    case SDL_KEYUP: {
      const char* name = SDL_GetKeyName(event.key.keysym.sym);
      if (name && *name) Input::QueueKeyUp(name);
      return;
    }
    case SDL_TEXTINPUT:
      Input::QueueText(event.text.text);
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Input::QueueCancelAll();
      return;
    default:
      return;
  }
}

void FeedSdlEvents(std::span<const SDL_Event> events) {
  for (const SDL_Event& e : events)
    FeedSdlEvent(e);
}

}  // namespace engine
