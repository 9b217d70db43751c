// How an unattended player judges a direction: it runs the zig-zag ahead for a short horizon and
// measures how close the character comes to the enemies on the way (negative: a hit; nearer
// dangers count more than far ones, which can still be steered round), and whether it passes a
// coin.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {
class SceneObject;
}

namespace app {

struct PathLook {
  float horizon = 1.1f;  // seconds of travel looked ahead
  float step = 0.03f;
  float hitDistance = 0.32f + 0.3f;  // enemy radius + character radius
};

float PathClearance(const std::vector<engine::SceneObject*>& enemies,
                    const std::vector<engine::SceneObject*>& coins, engine::Vec2 start, bool right,
                    float speed, float edge, bool& coin, const PathLook& look = {});

}  // namespace app
