// Turns the scene's sprite renderers and particle effects into a sorted list of draws in device
// pixels (origin top-left, y down), through the main camera. The graphics device draws the list.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/scene/sprite_catalog.h"

namespace engine {

class World;
class Camera;

struct WorldDraw {
  const std::string* sprite = nullptr;  // key; valid until the scene changes
  float x = 0, y = 0, w = 0, h = 0;     // destination rectangle before rotation, device pixels
  float rotationDeg = 0;                // clockwise on screen, about the rectangle's centre
  bool flipX = false, flipY = false;
  Color tint = Color::White();
  bool sliced = false;
  SpriteBorder border{};  // source pixels, for sliced draws
  float borderScale = 1;  // device pixels per border pixel
  int layer = 0, order = 0;
  unsigned sequence = 0;  // scene order, the last tie-break
};

class SceneRenderer {
 public:
  SceneRenderer() { draws_.reserve(1024); }
  // Fills the list for this frame; empty when there is no main camera. Allocates nothing once the
  // list has grown to its size.
  const std::vector<WorldDraw>& Collect(World& world);
  const std::vector<WorldDraw>& Draws() const { return draws_; }
  Color ClearColor() const { return clear_; }

 private:
  std::vector<WorldDraw> draws_;
  Color clear_{0, 0, 0, 1};
};

}  // namespace engine
