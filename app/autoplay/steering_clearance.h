// The look-ahead both players share: how close the character would come to an enemy over the next
// `horizon` seconds going one way (turning at the side edges), and whether it would pass a pickup.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace app {

inline constexpr float kHitDistance = 0.32f + 0.3f;  // enemy radius + character radius

struct Clearance {
  float nearest;  // negative: a hit; nearer dangers weigh more than far ones
  bool pickup;
};

Clearance LookAhead(const std::vector<engine::Vec2>& enemies, const std::vector<engine::Vec2>& pickups,
                    engine::Vec2 start, bool right, float speed, float edge, float horizon);

}  // namespace app
