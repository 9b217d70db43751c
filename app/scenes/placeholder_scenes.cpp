#include "app/scenes/placeholder_scenes.h"

#include <string>

#include "app/scenes/shell_services.h"
#include "app/scenes/ui_kit.h"
#include "game/shell/scene_names.h"
#include "game/shell/scenes_controller.h"

namespace app {
namespace {

// The builder runs later, when the scene opens, so the title and message are taken by value and
// copied into it.
engine::SceneBuilder Placeholder(std::string title, std::string message) {
  return [title, message](engine::World& world) {
    AddShellServices(world);
    auto& controller = world.CreateObject("ScenesController").AddComponent<ScenesController>();
    engine::Canvas& canvas = ui::MakeCanvas(world, "Canvas");
    engine::SceneObject& screen = canvas.Object();
    ui::MakeScreenBackground(screen);
    ui::MakePanel(screen, "Card", {460, 420}, ui::PanelStyle::Dark, {0, -20});
    engine::SceneObject& card = *screen.FindChild("Card");
    ui::MakeLabel(card, "Title", title, {0, -120}, {400, 60}, ui::kTitleSize).bold = true;
    ui::MakeLabel(card, "Message", message, {0, -10}, {390, 120}, ui::kBodySize);
    engine::Ref<ScenesController> ref(controller);
    ui::MakeButton(card, "ButtonMenu", "Menu", {0, 120}).onClick.AddListener([ref] {
      if (ref) ref->ChangeSceneWithDelay(SceneNames::MenuScene);
    });
  };
}

// The first registration of a name wins. When the name is taken, the builder and the index are
// both dropped, so a real scene must bring its own index.
void RegisterIfMissing(engine::World& world, const char* name, engine::SceneBuilder builder, int index = -1) {
  if (world.Scenes().Find(name) != nullptr) return;
  world.Scenes().Register(name, std::move(builder), index);
}

}  // namespace

void RegisterPlaceholderScenes(engine::World& world) {
  RegisterIfMissing(world, SceneNames::GameScene, Placeholder("Round", "The round opens here."));
  RegisterIfMissing(world, SceneNames::GameOverScene, Placeholder("Round over", "Results show here."));
  RegisterIfMissing(world, SceneNames::TutorialScene,
                    Placeholder("How to play", "Tap to turn. Avoid the enemies."));
  RegisterIfMissing(world, kMultiplayerRoundSceneName, Placeholder("Versus", "Two-player rounds open here."),
                    SceneNames::MultiplayerRoundIndex);
}

}  // namespace app
