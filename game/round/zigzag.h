// The zig-zag both the character and its clones run: a turn once the whole sprite has passed a
// screen edge, and the diagonal velocity (sideways and downwards at the same speed).
#pragma once

#include "engine/core/math.h"

namespace game {

// True when a runner at world x, heading left (`isMovingLeft`), has gone past the edge it is
// heading for: the borders are the x range in which its whole sprite is on screen.
inline bool PastTurningEdge(float x, bool isMovingLeft, float borderLeft, float borderRight, float width) {
  return isMovingLeft ? x > borderRight + width / 2 : x < borderLeft - width / 2;
}

// The velocity of a runner at `speed`. ("Moving left" runs towards +x, as the round has it.)
inline engine::Vec2 DiagonalVelocity(bool isMovingLeft, float speed) {
  return isMovingLeft ? engine::Vec2{speed, -speed} : engine::Vec2{-speed, -speed};
}

}  // namespace game
