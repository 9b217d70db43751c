/*
 * Builds the best-scores screen and the two ways into it. ShowLeaderboard goes through the
 * installed service, whose showBoard callback from LeaderboardServiceOptions loads this same
 * scene, or loads the scene directly. BuildLeaderboardScene sets up the GameCenter front end,
 * reports the score when a service is there, lays out the table and hands LeaderboardController a
 * template for its rows. Positions are offsets from the parent's middle with y growing downward,
 * so the trophy at -380 is at the top.
 */
#include "app/scenes/leaderboard_scene.h"

#include <tuple>

#include "app/scenes/shell_services.h"
#include "app/scenes/ui_kit.h"
#include "engine/device/leaderboard_service.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/scroll_rect.h"
#include "game/data/pref_keys.h"
#include "game/leaderboards/cell_leaderboard.h"
#include "game/leaderboards/game_center.h"
#include "game/leaderboards/leaderboard_controller.h"
#include "game/leaderboards/leaderboard_status.h"
#include "game/shell/scene_music.h"
#include "game/shell/scene_names.h"
#include "game/shell/scenes_controller.h"
#include "game/shell/sound_playing_interface.h"
#include "sdk/api/api_connection.h"

namespace app {
namespace {

using engine::SceneObject;
using ui::PanelStyle;

constexpr float kTableWidth = 460;
constexpr float kRowHeight = 52;

// One row: rank, name and value, and a thin line under it.
engine::Template RowTemplate() {
  // The columns are measured from the row's middle. With a table width of 460 the rank is centred
  // at -190, the name spans -140 to 100 and the value 105 to 215, so widening one column means
  // moving its neighbour. The column heads repeat these three x values and have to move with them.
  return engine::Template("CellLeaderboard", [](SceneObject& row) {
    auto& rect = row.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {0, kRowHeight};
    auto& position =
        ui::MakeLabel(row, "TextPosition", "", {-kTableWidth / 2 + 40, 0}, {60, 44}, ui::kCaptionSize);
    position.bold = true;
    position.color = {1.0f, 0.85f, 0.35f, 1};
    ui::MakeLabel(row, "TextName", "", {-20, 0}, {240, 44}, ui::kBodySize, PanelStyle::Dark,
                  engine::TextAnchor::MiddleLeft)
        .wrap = false;
    auto& value = ui::MakeLabel(row, "TextValue", "", {kTableWidth / 2 - 70, 0}, {110, 44}, ui::kCaptionSize,
                                PanelStyle::Dark, engine::TextAnchor::MiddleRight);
    value.bold = true;
    auto& line = ui::MakeElement(row, "Separator", {0, kRowHeight / 2 - 1}, {kTableWidth - 40, 2})
                     .Object()
                     .AddComponent<engine::Image>();
    line.color = {1, 1, 1, 0.14f};
    line.raycastTarget = false;
    row.AddComponent<CellLeaderboard>();
  });
}

}  // namespace

engine::DesktopLeaderboardsOptions LeaderboardServiceOptions() {
  engine::DesktopLeaderboardsOptions options;
  // Address and token are read inside lambdas, at the time of each call, so a token stored after
  // these options were built is still picked up.
  options.baseUrl = [] { return OrvikSDK::ApiConnection::BaseURL; };
  options.accessToken = [] { return engine::Prefs::GetProtectedString(PrefKeys::AccessToken); };
  options.listLimit = 50;  // the table scrolls
  // The board id is ignored because one screen serves every request. Without a ScenesController
  // the current world loads the scene at once, and with no world either the request is dropped.
  options.showBoard = [](const std::string&) {
    if (ScenesController* scenes = ScenesController::instance.Get())
      scenes->ChangeSceneWithDelay(kLeaderboardSceneName);
    else if (engine::World* world = engine::World::CurrentOrNull())
      world->LoadScene(kLeaderboardSceneName);
  };
  return options;
}

void ShowLeaderboard(engine::World& world) {
  if (engine::LeaderboardService::Installed()) {
    engine::LeaderboardService::Current().ShowLeaderboardUI(kLeaderboardId);
    return;
  }
  if (ScenesController* scenes = ScenesController::instance.Get())
    scenes->ChangeSceneWithDelay(kLeaderboardSceneName);
  else
    world.LoadScene(kLeaderboardSceneName);
}

void BuildLeaderboardScene(engine::World& world) {
  AddShellServices(world);
  auto& controller = world.CreateObject("ScenesController").AddComponent<ScenesController>();
  world.CreateObject("SceneMusic").AddComponent<SceneMusic>();

  // The service front end: the game's board, live whenever a service is installed.
  auto& center = world.CreateObject("GameCenter").AddComponent<GameCenter>();
  // ReportScore is called on this component a few lines down, so the board id and the mode have to
  // be in place before it.
  center.leaderboardID = kLeaderboardId;
  center.leaderboardName = kLeaderboardId;
  center.isTestMode = !engine::LeaderboardService::Installed();
  // Opening the board reports the best first, so the player's own row is up to date.
  if (!center.isTestMode) center.ReportScore();

  engine::Canvas& canvas = ui::MakeCanvas(world, "Canvas");
  SceneObject& screen = canvas.Object();
  ui::MakeScreenBackground(screen);
  ui::MakeIcon(screen, "Trophy", "icon_trophy", {0, -380}, {84, 84});
  ui::MakeLabel(screen, "Title", "Leaderboard", {0, -300}, {480, 64}, 48).bold = true;

  engine::Image& table =
      ui::MakePanel(screen, "TableScoreGlobal", {kTableWidth + 20, 600}, PanelStyle::Dark, {0, 40});
  SceneObject& tableObject = table.Object();
  // Column heads, then the scrolling rows below them.
  for (auto [name, text, x, anchor] :
       {std::tuple{"HeadPosition", "#", -kTableWidth / 2 + 40, engine::TextAnchor::MiddleCenter},
        std::tuple{"HeadName", "Player", -20.0f, engine::TextAnchor::MiddleLeft},
        std::tuple{"HeadValue", "Best", kTableWidth / 2 - 70, engine::TextAnchor::MiddleRight}}) {
    // An x of -20 marks the name column, which gets the 240 wide head. The exact float comparison
    // works because the same literal comes through the tuple unchanged; change both together.
    auto& head = ui::MakeLabel(tableObject, name, text, {x, -262}, {x == -20.0f ? 240.0f : 110.0f, 36},
                               ui::kBodySize, PanelStyle::Dark, anchor);
    head.color = ui::kTextMuted;
  }
  // A height of 520 shows ten rows of 52 at a time. The top edge lies at -234, which leaves 10
  // units below the column heads.
  auto& scrollRect = ui::MakeElement(tableObject, "Scroll View", {0, 26}, {kTableWidth, 520});
  auto& viewport = ui::MakeStretched(scrollRect.Object(), "Viewport");
  auto& content = ui::MakeElement(viewport.Object(), "Content", {0, 0}, {0, 0});
  // Anchors and pivot both sit on the viewport's top edge, so added height extends downward and
  // the top of the list stays put.
  content.SetAnchors({0, 0}, {1, 0});
  content.pivot = {0.5f, 0};
  auto& scroll = scrollRect.Object().AddComponent<engine::ScrollRect>();
  scroll.viewport = viewport;
  scroll.content = content;
  scroll.wheelStep = kRowHeight;

  auto& statusText =
      ui::MakeLabel(tableObject, "Status", LeaderboardStatus::kLoading, {0, 0}, {420, 120}, ui::kCaptionSize);
  auto& status = statusText.Object().AddComponent<LeaderboardStatus>();
  status.gameCenter = center;
  status.label = statusText;

  auto& board = world.CreateObject("LeaderboardController").AddComponent<LeaderboardController>();
  board.cell = RowTemplate();

  // The click handler outlives this function, so it holds a Ref and checks it on each press
  // instead of keeping the local reference.
  engine::Ref<ScenesController> scenes(controller);
  ui::MakeButton(screen, "ButtonMenu", "Menu", {0, 400}, {280, 80}, ui::ButtonStyle::Secondary)
      .onClick.AddListener([scenes] {
        if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get())
          sounds->PlaySoundButtonClick();
        if (ScenesController* target = scenes.Get()) target->ChangeSceneWithDelay(SceneNames::MenuScene);
      });
}

}  // namespace app
