/*
 * Gathers what a networked runner needs at wake-up: round objects looked up by name, a removable
 * tap listener and the x range it may run in. Each lookup can come back null, so callers have to
 * check every link.
 */
#include "game/multiplayer/round_links.h"

#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_sounds.h"
#include "game/round/game_values.h"
#include "game/round/player_controller.h"

namespace game {

namespace {
template <class T>
T* FindByName(const engine::World& world, const char* name) {
  // A missing object and an object without the component both give null.
  engine::SceneObject* holder = world.Find(name);
  return holder ? holder->GetComponent<T>() : nullptr;
}
}  // namespace

RoundLinks FindRoundLinks(const engine::World& world) {
  RoundLinks links;
  links.sounds = MatchSounds::Find(world);
  links.controller = FindByName<GameControllerMultiplayer>(world, match_names::kController);
  links.values = FindByName<GameValues>(world, match_names::kGameValues);
  links.movementButton = world.Find(match_names::kMovementButton);
  return links;
}

void TapListener::Listen(engine::SceneObject* buttonHolder, std::function<void()> onTap) {
  // Dropping the old registration first keeps one listener at most, even when the new holder has
  // no button.
  Stop();
  engine::Button* button = buttonHolder ? buttonHolder->GetComponent<engine::Button>() : nullptr;
  if (!button) return;
  button_ = button;
  id_ = button->onClick.AddListener(std::move(onTap));
}

void TapListener::Stop() {
  if (engine::Button* button = button_.Get()) button->onClick.RemoveListener(id_);
  button_ = nullptr;
  id_ = 0;
}

// With a sprite 2 wide, an x scale of 0.5 and a screen edge at 3, width is 1 and the borders are
// 2.5 and -2.5. Without a sprite the width is 0 and the borders are the screen edges.
RunnerBorders BordersOf(const engine::SpriteRenderer* sprite, const engine::Transform& transform) {
  RunnerBorders borders;
  const float spriteWidth = sprite ? sprite->GetBounds().Size().x : 0;
  borders.width = spriteWidth * transform.LocalScale().x;
  borders.right = PlayerController::ScreenRightEdge() - borders.width / 2;
  borders.left = -borders.right;
  return borders;
}

}  // namespace game
