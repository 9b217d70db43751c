/*
 * Emits one command, textured or plain, unless the element is fully transparent or has no area.
 */
#include "engine/ui/raw_image.h"

namespace engine {

void RawImage::Emit(const UiRect& dest, float pixelScale, DrawList& out) const {
  if (DrawColor().a <= 0 || dest.w <= 0 || dest.h <= 0) return;
  DrawCommand c = Command(texture.empty() ? DrawKind::Rect : DrawKind::Sprite, dest, pixelScale);
  c.key = texture;
  c.uv = uvRect;
  out.commands.push_back(c);
}

}  // namespace engine
