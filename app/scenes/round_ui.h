// Small builders for the round's screens: canvases, panels, labels and buttons laid out in the
// 540 x 960 reference space.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {
class Button;
class Image;
class SceneObject;
class Text;
class World;
}  // namespace engine

namespace app::round_ui {

struct Box {
  engine::Vec2 anchorMin{0.5f, 0.5f};
  engine::Vec2 anchorMax{0.5f, 0.5f};
  engine::Vec2 position{0, 0};  // canvas units, y down
  engine::Vec2 size{100, 100};
};

engine::SceneObject& Canvas(engine::World& world, const std::string& name, int sortingOrder);
engine::SceneObject& Element(engine::SceneObject& parent, const std::string& name, const Box& box);
engine::Image& Image(engine::SceneObject& parent, const std::string& name, const Box& box,
                     std::string_view sprite, engine::Color color = engine::Color::White(),
                     bool sliced = false);
engine::Text& Label(engine::SceneObject& parent, const std::string& name, const Box& box,
                    const std::string& text, int fontSize, engine::Color color = engine::Color::White(),
                    bool bold = true);
// A button with a sliced back and a caption (empty caption: none).
engine::Button& Button(engine::SceneObject& parent, const std::string& name, const Box& box,
                       const std::string& caption, std::string_view sprite, std::function<void()> onClick);

}  // namespace app::round_ui
