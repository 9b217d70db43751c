#include "app/scenes/register_scenes.h"

#include "app/scenes/start_scene.h"

// Start-up, the menu and the screens still to come
#include "app/scenes/loader_scene.h"
#include "app/scenes/menu_scene.h"
#include "app/scenes/placeholder_scenes.h"
#include "app/scenes/store_scene.h"
#include "game/shell/scene_names.h"

// The leaderboard and settings screens
#include "app/scenes/leaderboard_scene.h"
#include "app/scenes/settings_scene.h"

// The single-player round
#include "app/scenes/game_over_scene.h"
#include "app/scenes/game_scene.h"

void RegisterGameScenes(engine::World& world) {
  // The first scene (opened by name at start-up).
  world.Scenes().Register(app::kStartSceneName, app::BuildStartScene, 1);

  // The menu is build index 0: the multiplayer waiting room's cancel returns there by index.
  world.Scenes().Register(app::kMenuSceneName, app::BuildMenuScene, SceneNames::MenuSceneIndex);
  world.Scenes().Register(app::kLoaderSceneName, app::BuildLoaderScene, 2);
  world.Scenes().Register(app::kStoreSceneName, app::BuildStoreScene);

  // The single-player round and its game-over screen.
  world.Scenes().Register(app::kGameSceneName, app::BuildGameScene);
  world.Scenes().Register(app::kGameOverSceneName, app::BuildGameOverScene);

  // Last, so that only names no real screen has taken get a placeholder (index 7: the
  // multiplayer round).
  app::RegisterPlaceholderScenes(world);

  // The leaderboard and settings screens, reached from the menu (after index 7).
  world.Scenes().Register(app::kLeaderboardSceneName, app::BuildLeaderboardScene);
  world.Scenes().Register(app::kSettingsSceneName, app::BuildSettingsScene);
}
