/*
 * Steps along the zig-zag path, turning at ±edge, and returns the smallest weighted margin to an
 * enemy. With no enemies the result stays at the largest float. The coin flag is raised but not
 * cleared here, so the caller sets its starting value.
 */
#include "app/autoplay/path_clearance.h"

#include <algorithm>
#include <limits>

#include "engine/core/scene_object.h"

namespace app {

float PathClearance(const std::vector<engine::SceneObject*>& enemies,
                    const std::vector<engine::SceneObject*>& coins, engine::Vec2 start, bool right,
                    float speed, float edge, bool& coin, const PathLook& look) {
  float best = std::numeric_limits<float>::max();
  engine::Vec2 p = start;
  for (float t = look.step; t <= look.horizon; t += look.step) {
    p.x += (right ? speed : -speed) * look.step;
    p.y -= speed * look.step;
    if (right && p.x > edge)
      right = false;
    else if (!right && p.x < -edge)
      right = true;
    for (engine::SceneObject* enemy : enemies) {
      const engine::Vec2 d = enemy->transform.Position().xy() - p;
      // A centre distance of 0.72 scores about 0.10 at t = 0.03 but 0.25 at t = 1.
      best = std::min(best, d.Length() - look.hitDistance + t * 0.15f);
    }
    for (engine::SceneObject* c : coins) {
      if ((c->transform.Position().xy() - p).Length() < 0.5f) coin = true;
    }
  }
  return best;
}

}  // namespace app
