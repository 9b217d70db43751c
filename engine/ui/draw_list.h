// What the UI asks the graphics device to draw in a frame: plain commands in drawing order (each
// drawn over the ones before it). Strings are views into the components that own them: valid
// until those components change or go, so a draw list is used in the frame it was collected.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class Component;

enum class DrawKind : uint8_t {
  Rect,    // a plain rectangle of `color`
  Sprite,  // the texture `key` (its `uv` part) stretched over `dest`
  Sliced,  // a nine-slice of sprite `key`: borders keep their size (times `pixelScale`)
  Filled,  // sprite `key` shown partly: `fill` and `fillAmount`
  Text,    // `text` inside `dest` with `textStyle`
};

enum class DrawFill : uint8_t {
  Horizontal,  // the left part
  Vertical,    // the bottom part
  Radial,      // clockwise from twelve o'clock
};

// Where text sits in its box: row (upper, middle, lower) then column (left, center, right).
enum class TextAnchor : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

struct DrawTextStyle {
  float size = 14;  // pixel height of the font on screen
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines at word boundaries to fit the box width
};

struct DrawCommand {
  DrawKind kind = DrawKind::Rect;
  std::string_view key;   // sprite or texture key; empty for Rect and Text
  UiRect dest;            // screen pixels, y down
  UiRect uv{0, 0, 1, 1};  // part of the texture as fractions, y down; may run past 0..1 (repeat)
  Color color;            // tint (texture) or fill colour (Rect) or text colour
  DrawFill fill = DrawFill::Horizontal;
  float fillAmount = 1;               // 0..1, Filled only
  bool preserveAspect = false;        // fit the sprite's own aspect inside dest, centred
  float pixelScale = 1;               // screen pixels per canvas unit
  float rotationDeg = 0;              // clockwise about dest's centre (Sprite; others only move)
  std::string_view text;              // Text only
  DrawTextStyle textStyle;            // Text only
  const Component* source = nullptr;  // the component that produced it
};

struct DrawList {
  std::vector<DrawCommand> commands;
  void Clear() { commands.clear(); }
};

}  // namespace engine
