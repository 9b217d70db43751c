#include "app/scenes/register_scenes.h"

#include "app/scenes/start_scene.h"

void RegisterGameScenes(engine::World& world) {
  // The first scene, also the one the multiplayer waiting room returns to by index.
  world.Scenes().Register(app::kStartSceneName, app::BuildStartScene, 0);
}
