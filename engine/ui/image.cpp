/*
 * Turns an image's settings into at most one draw command.
 */
#include "engine/ui/image.h"

namespace engine {
namespace {
DrawFill ToDrawFill(Image::FillMethod method) {
  switch (method) {
    case Image::FillMethod::Horizontal:
      return DrawFill::Horizontal;
    case Image::FillMethod::Vertical:
      return DrawFill::Vertical;
    case Image::FillMethod::Radial360:
      return DrawFill::Radial;
  }
  // Reached only by a value outside the enumerators.
  return DrawFill::Radial;
}
}  // namespace

void Image::Emit(const UiRect& dest, float pixelScale, DrawList& out) const {
  // The alpha tested includes the state tint, so a control can hide its image without touching
  // color.
  if (DrawColor().a <= 0 || dest.w <= 0 || dest.h <= 0) return;
  if (sprite.empty()) {
    out.commands.push_back(Command(DrawKind::Rect, dest, pixelScale));
    return;
  }
  DrawKind kind = type == Type::Sliced   ? DrawKind::Sliced
                  : type == Type::Filled ? DrawKind::Filled
                                         : DrawKind::Sprite;
  DrawCommand c = Command(kind, dest, pixelScale);
  c.key = sprite;
  c.preserveAspect = preserveAspect && type != Type::Sliced;
  if (type == Type::Filled) {
    c.fill = ToDrawFill(fillMethod);
    c.fillAmount = Clamp01(fillAmount);
    // A fillAmount of 1.5 is drawn as 1, while -0.2 clamps to 0 and adds no command.
    if (c.fillAmount <= 0) return;
  }
  out.commands.push_back(c);
}

}  // namespace engine
