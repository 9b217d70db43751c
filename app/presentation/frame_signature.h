// A fingerprint of everything a frame would paint: the world's and the interface's draw lists
// (texts and keys by their characters) and the clear colour. Two frames with the same signature
// paint the same picture, so a window that already shows it need not be painted again.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/scene/scene_renderer.h"
#include "engine/ui/draw_list.h"

namespace app {

std::uint64_t FrameSignature(const std::vector<engine::WorldDraw>& world, const engine::DrawList& ui,
                             engine::Color clear);

// Decides, frame by frame, whether the window must be painted: when the signature changed, or
// when something outside the draw lists asks for it (the window was uncovered or resized, new
// pictures arrived).
class RepaintGate {
 public:
  void Invalidate() { stale_ = true; }
  // True when this frame must be painted; remembers its signature.
  bool ShouldPaint(std::uint64_t signature) {
    if (!stale_ && signature == last_) return false;
    stale_ = false;
    last_ = signature;
    return true;
  }

 private:
  std::uint64_t last_ = 0;
  bool stale_ = true;
};

}  // namespace app
