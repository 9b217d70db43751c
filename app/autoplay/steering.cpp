#include "app/autoplay/steering.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/scene/camera.h"
#include "game/round/game_controller.h"
#include "game/round/game_values.h"
#include "game/round/player_controller.h"

namespace app {

bool ReadField(engine::World& world, double now, FieldView& view) {
  const game::GameController* controller = game::GameController::Instance;
  const game::PlayerController* player = game::PlayerController::Instance;
  if (!controller || !player || !controller->gameValues) return false;
  view.now = now;
  view.character = player->transform().Position().xy();
  view.goingRight = player->isMovingLeft;  // the flag's name says left; it means +x
  view.speed = controller->gameValues->speedPlayer.value;
  view.sideEdge = player->positionXBorderRight + player->width / 2;
  if (const engine::Camera* camera = engine::Camera::Main()) {
    const float y = camera->Object().transform.Position().y;
    view.screenTop = y + camera->orthographicSize;
    view.screenBottom = y - camera->orthographicSize;
  } else {
    view.screenTop = view.character.y + 5;
    view.screenBottom = view.character.y - 5;
  }
  static thread_local std::vector<engine::SceneObject*> found;
  auto collect = [&](const char* tag, std::vector<engine::Vec2>& out) {
    found.clear();
    world.FindAllWithTag(tag, found);
    for (const engine::SceneObject* o : found)
      out.push_back(o->transform.Position().xy());
  };
  view.enemies.clear();
  view.pickups.clear();
  collect("Enemy", view.enemies);
  collect("Coin", view.pickups);
  collect("preOVK", view.pickups);
  return true;
}

}  // namespace app
