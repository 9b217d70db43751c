/*
 * Builds a draw command with the shared fields set, leaving the rest at defaults for the caller.
 */
#include "engine/ui/graphic.h"

namespace engine {

DrawCommand Graphic::Command(DrawKind kind, const UiRect& dest, float pixelScale) const {
  DrawCommand c;
  c.kind = kind;
  c.dest = dest;
  c.color = DrawColor();
  c.pixelScale = pixelScale;
  c.source = this;
  return c;
}

}  // namespace engine
