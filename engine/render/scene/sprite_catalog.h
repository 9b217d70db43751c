// What the scene layer knows of each picture: its size in pixels, how many pixels make one world
// unit, and its nine-slice border. Filled from the art library at start-up; looked up by key.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace engine {

struct SpriteBorder {
  float left = 0, top = 0, right = 0, bottom = 0;  // pixels
};

struct SpriteInfo {
  std::string key;
  Vec2 pixelSize{};
  float pixelsPerUnit = 100;
  SpriteBorder border{};

  Vec2 WorldSize() const { return pixelSize / pixelsPerUnit; }
};

namespace Sprites {
void Register(SpriteInfo info);
// nullptr when the key is unknown.
const SpriteInfo* Find(std::string_view key);
void Clear();
}  // namespace Sprites

}  // namespace engine
