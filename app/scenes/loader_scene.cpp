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
  ui::MakeIcon(screen, "Logo", game::art::keys::kLogo, {0, -220}, {200, 200});
  ui::MakeLabel(screen, "GameTitle", "Switchback", {0, -80}, {480, 70}, 56).bold = true;
  auto& spinner = ui::MakeIcon(screen, "Spinner", game::art::keys::kSpinner, {0, 120}, {88, 88});
  spinner.Object().AddComponent<OrvikSDK::TransformRotater>().Speed = 240;
  ui::MakeLabel(screen, "Message", "Loading your progress...", {0, 220}, {440, 50}, ui::kCaptionSize);

  world.CreateObject("Loader").AddComponent<Loader>().MainScene = SceneNames::MenuScene;
}

}  // namespace app
