/*
 * Builds the waiting screen shown between login and menu: a header, a turning spinner and a
 * message, plus the Loader component, which is told which scene comes next.
 */
#include "app/scenes/loader_scene.h"

#include "app/scenes/shell_services.h"
#include "app/scenes/ui_kit.h"
#include "game/content/art/art_keys.h"
#include "game/shell/loader.h"
#include "game/shell/scene_names.h"
#include "sdk/manager/transform_rotater.h"

namespace app {

void BuildLoaderScene(engine::World& world) {
  AddShellServices(world);
  engine::Canvas& canvas = ui::MakeCanvas(world, "LoaderCanvas");
  engine::SceneObject& screen = canvas.Object();
  ui::MakeScreenBackground(screen);
  ui::MakeGameHeader(screen);
  // The spinner and its line where the sign-in screen has them.
  auto& spinner = ui::MakeIcon(screen, "Spinner", game::art::keys::kSpinner, {0, 60}, {96, 96});
  spinner.Object().AddComponent<OrvikSDK::TransformRotater>().Speed = 240;
  ui::MakeLabel(screen, "Message", "Loading your progress...", {0, 160}, {440, 50}, ui::kCaptionSize);

  // The next scene is set here by name, so sending the player elsewhere after loading needs no
  // change to the layout above.
  world.CreateObject("Loader").AddComponent<Loader>().MainScene = SceneNames::MenuScene;
}

}  // namespace app
