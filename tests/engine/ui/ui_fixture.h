// A world with input and touch routing attached, and helpers that build small UIs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::test_support {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture() {
    Screen::SetSize(540, 960);
    Input::Attach(world);
    events.Attach();
  }
  ~UiFixture() override {
    events.Detach();
    Input::Detach(world);
    Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
  }

  // A root canvas scaled to a 540 x 960 reference by width.
  SceneObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    SceneObject& object = world.CreateObject(name);
    object.AddComponent<Canvas>().sortingOrder = sortingOrder;
    object.AddComponent<CanvasScaler>();
    object.AddComponent<RectTransform>();
    return object;
  }

  // An element with its top-left corner at (x, y) of the parent, w x h canvas units.
  SceneObject& MakeElement(const std::string& name, SceneObject& parent, UiRect at) {
    SceneObject& object = world.CreateObject(name, &parent.transform);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
    rect.anchoredPosition = {at.x, at.y};
    rect.sizeDelta = {at.w, at.h};
    return object;
  }

  Image& MakeImage(const std::string& name, SceneObject& parent, UiRect at) {
    return MakeElement(name, parent, at).AddComponent<Image>();
  }

  Button& MakeButton(const std::string& name, SceneObject& parent, UiRect at, int* clicks = nullptr) {
    SceneObject& object = MakeElement(name, parent, at);
    object.AddComponent<Image>().sprite = "button";
    auto& button = object.AddComponent<Button>();
    if (clicks) button.onClick.AddListener([clicks] { ++*clicks; });
    return button;
  }

  // A person's tap: down on one frame, up on the next, then a quiet frame.
  void Tap(float x, float y) {
    Input::InjectTap(x, y);
    world.RunFrames(3);
  }

  VirtualClock clock;
  World world{clock};
  EventSystem events{world};
};

}  // namespace engine::test_support
