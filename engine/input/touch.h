// One pointer on the screen as the game sees it in a frame: a finger, or the mouse's left button.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase : uint8_t {
  Began,       // went down this frame
  Moved,       // held and moved since the last frame
  Stationary,  // held and still
  Ended,       // lifted this frame (the touch is gone next frame)
  Canceled,    // taken away by the system (window lost focus)
};

struct Touch {
  int fingerId = 0;  // 0 is the mouse (and injected taps); fingers count from 1
  Vec2 position;     // screen pixels, y down
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

inline bool IsTouchOver(TouchPhase phase) {
  return phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
}

}  // namespace engine
