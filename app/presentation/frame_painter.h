// Draws one frame's world draw list and UI draw list on the graphics device with the generated
// art. The one place where scene and UI commands meet device calls.
#pragma once

#include <vector>

#include "engine/render/art/art_book_file.h"
#include "engine/render/art/art_library.h"
#include "engine/render/gfx/graphics_device.h"
#include "engine/render/scene/scene_renderer.h"
#include "engine/ui/draw_list.h"

namespace app {

class FramePainter {
 public:
  FramePainter(engine::GraphicsDevice& device, const engine::art::ArtLibrary& art)
      : device_(device), art_(art) {}

  void PaintWorld(const std::vector<engine::WorldDraw>& draws);
  void PaintUi(const engine::DrawList& list);

  static engine::Rgba8 ToRgba8(engine::Color color);

 private:
  void PaintSprite(const engine::DrawCommand& command);
  engine::GraphicsDevice& device_;
  const engine::art::ArtLibrary& art_;
};

// Every art image in the sprite catalogue, at `pixelsPerUnit` pixels per world unit.
void RegisterArtSprites(const std::vector<engine::art::ArtShape>& shapes, float pixelsPerUnit);

}  // namespace app
