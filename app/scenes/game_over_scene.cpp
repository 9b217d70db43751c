#include "app/scenes/game_over_scene.h"

#include "app/scenes/game_scene.h"
#include "app/scenes/ui_kit.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/game_config_keys.h"
#include "game/round/round_data.h"

namespace app {

void BuildGameOverScene(engine::World& world) {
  engine::SceneObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.AddComponent<engine::Camera>().backgroundColor = ui::kScreenBack;

  const int last = game::round_data::GetConfigInt(GameConfigKeys::CurrentScore).value_or(0);
  const int best = game::round_data::GetConfigInt(GameConfigKeys::HighScore).value_or(0);

  engine::Canvas& canvas = ui::MakeCanvas(world, "GameOverCanvas");
  engine::Image& panel = ui::MakePanel(canvas.Object(), "Panel", {440, 560});
  ui::MakeLabel(panel.Object(), "Title", "Game over", {0, -210}, {400, 70}, 48);
  ui::MakeLabel(panel.Object(), "ScoreCaption", "Score", {0, -120}, {300, 36}, ui::kBodySize);
  ui::MakeLabel(panel.Object(), "CurrentScoreText", std::to_string(last), {0, -60}, {300, 90}, 80);
  ui::MakeIcon(panel.Object(), "Trophy", "icon_trophy", {-70, 40}, {48, 48});
  ui::MakeLabel(panel.Object(), "HighScoreText", std::to_string(best), {30, 40}, {160, 50}, 40);
  if (last >= best && last > 0)
    ui::MakeLabel(panel.Object(), "NewBest", "New best!", {0, 95}, {300, 36}, 28, ui::PanelStyle::Dark);
  ui::MakeButton(panel.Object(), "ButtonMenu", "Menu", {0, 200}, {280, 80}).onClick.AddListener([&world] {
    world.LoadScene(world.Scenes().Find("MenuScene") ? "MenuScene" : kGameSceneName);
  });
}

}  // namespace app
