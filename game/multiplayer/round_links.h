// What a networked copy of the character or a clone finds by name when it wakes (it carries no
// scene references): the round's sounds, controller and tuning, and the tap-to-turn button, whose
// clicks it hears until it is switched off.
#pragma once

#include <functional>

#include "engine/core/event.h"
#include "engine/core/handle.h"

namespace engine {
class Button;
class SceneObject;
class SpriteRenderer;
class Transform;
class World;
}  // namespace engine

namespace game {

class GameControllerMultiplayer;
class GameValues;
class MatchSounds;

struct RoundLinks {
  MatchSounds* sounds = nullptr;
  GameControllerMultiplayer* controller = nullptr;
  GameValues* values = nullptr;
  engine::SceneObject* movementButton = nullptr;
};
RoundLinks FindRoundLinks(const engine::World& world);

// A listener on the tap-to-turn button's clicks, removed by Stop() (or a new Listen).
class TapListener {
 public:
  void Listen(engine::SceneObject* buttonHolder, std::function<void()> onTap);
  void Stop();

 private:
  engine::Ref<engine::Button> button_;
  engine::Event<>::ListenerId id_ = 0;
};

// The x range in which a runner's whole sprite is on the main camera's screen, and its width
// (the sprite's bounds scaled by the runner's own x scale).
struct RunnerBorders {
  float left = 0, right = 0, width = 0;
};
RunnerBorders BordersOf(const engine::SpriteRenderer* sprite, const engine::Transform& transform);

}  // namespace game
