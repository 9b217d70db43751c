/*
 * Small building blocks for the round's interface. Canvas makes a root that fills the screen, and
 * Element makes a child placed by a Box; Image, Label and Button are each an Element with
 * components added. Images and labels ignore raycasts, so they don't block taps meant for buttons,
 * whose own background does not turn raycasts off.
 */
#include "app/scenes/round_ui.h"

#include "app/scenes/ui_kit.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace app::round_ui {

engine::SceneObject& Canvas(engine::World& world, const std::string& name, int sortingOrder) {
  engine::SceneObject& object = world.CreateObject(name);
  object.AddComponent<engine::Canvas>().sortingOrder = sortingOrder;
  ui::FitCanvasToScreen(object);
  object.AddComponent<engine::RectTransform>().StretchToParent();
  return object;
}

// The size is added to the area between the anchors. With equal anchors it is the plain size; with
// anchors 0,0 and 1,1 a size of 0,0 fills the parent.
engine::SceneObject& Element(engine::SceneObject& parent, const std::string& name, const Box& box) {
  engine::SceneObject& object = parent.GetWorld().CreateObject(name, &parent.transform);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.SetAnchors(box.anchorMin, box.anchorMax);
  rect.anchoredPosition = box.position;
  rect.sizeDelta = box.size;
  return object;
}

engine::Image& Image(engine::SceneObject& parent, const std::string& name, const Box& box,
                     std::string_view sprite, engine::Color color, bool sliced) {
  auto& image = Element(parent, name, box).AddComponent<engine::Image>();
  image.sprite = sprite;
  image.color = color;
  image.type = sliced ? engine::Image::Type::Sliced : engine::Image::Type::Simple;
  image.raycastTarget = false;
  return image;
}

engine::Text& Label(engine::SceneObject& parent, const std::string& name, const Box& box,
                    const std::string& text, int fontSize, engine::Color color, bool bold) {
  auto& label = Element(parent, name, box).AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = fontSize;
  label.color = color;
  label.bold = bold;
  label.alignment = engine::TextAnchor::MiddleCenter;
  label.wrap = false;
  label.raycastTarget = false;
  return label;
}

engine::Button& Button(engine::SceneObject& parent, const std::string& name, const Box& box,
                       const std::string& caption, std::string_view sprite, std::function<void()> onClick) {
  engine::SceneObject& object = Element(parent, name, box);
  auto& back = object.AddComponent<engine::Image>();
  back.sprite = sprite;
  back.type = engine::Image::Type::Sliced;
  auto& button = object.AddComponent<engine::Button>();
  button.targetGraphic = &back;
  // An empty function is not added as a listener, so a button can be made first and wired up
  // later.
  if (onClick) button.onClick.AddListener(std::move(onClick));
  if (!caption.empty()) {
    // The caption stretches over the button. Its font size is 42% of box.size.y, rounded down: a
    // height of 80 gives 33. A box stretched by its anchors would give a wrong size, so a
    // captioned button needs its real height in the box.
    Label(object, "Text", {{0, 0}, {1, 1}, {0, -4}, {0, 0}}, caption, static_cast<int>(box.size.y * 0.42f),
          {0.22f, 0.12f, 0.08f, 1});
  }
  return button;
}

}  // namespace app::round_ui
