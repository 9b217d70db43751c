/*
 * Builds the snapshot that a steering player decides from. The round view supplies the character's
 * state, the main camera the visible height, and the world's tagged objects the enemies and
 * pickups. Without a round or a character it returns false and leaves the caller's view as it was.
 */
#include "app/autoplay/steering.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/scene/camera.h"
#include "game/common/scene_names.h"
#include "game/round/round_view.h"

namespace app {

bool ReadField(engine::World& world, double now, FieldView& view) {
  const std::optional<game::RoundView> round = game::ViewRound();
  if (!round || !round->characterPresent) return false;
  view.now = now;
  view.character = round->characterPosition;
  view.goingRight = round->characterGoingRight;
  view.speed = round->characterSpeed;
  view.sideEdge = round->sideEdge;
  if (const engine::Camera* camera = engine::Camera::Main()) {
    const float y = camera->Object().transform.Position().y;
    view.screenTop = y + camera->orthographicSize;
    view.screenBottom = y - camera->orthographicSize;
  } else {
    view.screenTop = view.character.y + 5;
    view.screenBottom = view.character.y - 5;
  }
  // Kept per thread so its storage is reused from frame to frame.
  static thread_local std::vector<engine::SceneObject*> found;
  auto collect = [&](const char* tag, std::vector<engine::Vec2>& out) {
    found.clear();
    world.FindAllWithTag(tag, found);
    for (const engine::SceneObject* o : found)
      out.push_back(o->transform.Position().xy());
  };
  // The view may be reused between calls and collect appends, so old positions must go first.
  view.enemies.clear();
  view.pickups.clear();
  collect(game::tags::kEnemy, view.enemies);
  collect(game::tags::kCoin, view.pickups);
  collect(game::tags::kPreOVK, view.pickups);
  return true;
}

}  // namespace app
