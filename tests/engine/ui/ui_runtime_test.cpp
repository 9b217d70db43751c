#include "engine/ui/ui_runtime.h"

#include <gtest/gtest.h>

#include "engine/input/screen.h"
#include "engine/input/sdl_input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// From SDL events to a click and a draw list, the way the app runs a frame.
TEST(UiRuntimeTest, SdlClicksReachButtonsAndTheDrawHookGetsTheirCommands) {
  Screen::SetSize(1080, 1920);
  VirtualClock clock;
  World world(clock);
  UiRuntime ui(world);
  SceneObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  canvas.AddComponent<CanvasScaler>();  // 540 x 960 reference: scale 2
  SceneObject& object = world.CreateObject("Play", &canvas.transform);
  object.AddComponent<RectTransform>().sizeDelta = {200, 100};  // centred: (170, 430)-(370, 530) units
  object.AddComponent<Image>().sprite = "play";
  int clicks = 0;
  object.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
  size_t drawn = 0;
  world.SetDrawHook([&] { drawn = ui.Collect().commands.size(); });

  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 540;  // screen pixels: the middle of the button
  down.button.y = 960;
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  FeedSdlEvent(down);
  world.RunFrames(1);
  FeedSdlEvent(up);
  world.RunFrames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(drawn, 1u);
  EXPECT_EQ(ui.Collect().commands.at(0).dest, (UiRect{340, 860, 400, 200}));
  Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace engine
