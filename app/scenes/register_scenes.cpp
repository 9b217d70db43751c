#include "app/scenes/register_scenes.h"

#include "app/scenes/start_scene.h"

// The single-player round
#include "app/scenes/game_over_scene.h"
#include "app/scenes/game_scene.h"

void RegisterGameScenes(engine::World& world) {
  // The first scene, also the one the multiplayer waiting room returns to by index.
  world.Scenes().Register(app::kStartSceneName, app::BuildStartScene, 0);

  // The single-player round and its game-over screen.
  world.Scenes().Register(app::kGameSceneName, app::BuildGameScene);
  world.Scenes().Register(app::kGameOverSceneName, app::BuildGameOverScene);
}
